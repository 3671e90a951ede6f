/*
 * Holds a product's texts and the purchase front's product list. Each factory returns an
 * autoreleased object, or null when init fails. getPrice may rewrite the stored price once,
 * depending on the locale preference.
 */
#include "net/InAppPurchase.h"

#include "prefs/Preferences.h"

ProductData* ProductData::create() {
    ProductData* p = new ProductData;
    // A failed init is released here, so the caller never receives a half-built object.
    if (!p->init()) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

void ProductData::setProductIdentifier(LString* value) { productIdentifier = value; }
void ProductData::setDescription(LString* value) { description = value; }
void ProductData::setCurrencyCode(LString* value) { currencyCode = value; }
void ProductData::setPrice(LString* value) { price = value; }
void ProductData::setPriceValue(LString* value) { priceValue = value; }

LString* ProductData::getPrice() {
    if (!price) return nullptr;
    // The rewritten text is stored through setPrice, so later calls find no suffix and return it
    // unchanged.
    LString* suffix = LString::createWithUtf8("руб.");
    if (!price->hasSuffix(suffix)) return price.get();
    // A missing preferences instance or locale counts as not "ru", so the price is rewritten.
    LString* locale = Preferences::myInstance ? Preferences::myInstance->getStringForKey(PREFS_LOCALE) : nullptr;
    if (locale && locale->isEqualToString(LString::createWithUtf8("ru"))) return price.get();
    // The head keeps everything before the suffix, including a space: "120 руб." becomes "120
    // rub".
    LString* head = price->substringToIndex(price->length() - suffix->length());
    setPrice(LString::concat(head, LString::createWithUtf8("rub")));
    return price.get();
}

InAppPurchase* InAppPurchase::create() {
    InAppPurchase* p = new InAppPurchase;
    if (!p->init()) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

LArray<ProductData>* InAppPurchase::getProducts() { return products.get(); }

void InAppPurchase::setProducts(LArray<ProductData>* value) { products = value; }
