#include "net/InAppPurchase.h"

#include "core/prefs/Preferences.h"

ProductData* ProductData::create() {
    ProductData* p = new ProductData;
    if (!p->init()) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

void ProductData::dealloc() {
    LSafeRelease(productIdentifier);
    LSafeRelease(description);
    LSafeRelease(price);
    LSafeRelease(priceValue);
    LSafeRelease(currencyCode);
    productIdentifier = description = price = priceValue = currencyCode = nullptr;
    LObject::dealloc();
}

void ProductData::setProductIdentifier(LString* value) { LAssignRetained(productIdentifier, value); }
void ProductData::setDescription(LString* value) { LAssignRetained(description, value); }
void ProductData::setCurrencyCode(LString* value) { LAssignRetained(currencyCode, value); }
void ProductData::setPrice(LString* value) { LAssignRetained(price, value); }
void ProductData::setPriceValue(LString* value) { LAssignRetained(priceValue, value); }

LString* ProductData::getPrice() {
    if (!price) return nullptr;
    LString* suffix = LString::createWithUtf8("руб.");
    if (!price->hasSuffix(suffix)) return price;
    LString* locale = Preferences::myInstance ? Preferences::myInstance->getStringForKey(PREFS_LOCALE) : nullptr;
    if (locale && locale->isEqualToString(LString::createWithUtf8("ru"))) return price;
    LString* head = price->substringToIndex(price->length() - suffix->length());
    setPrice(LString::concat(head, LString::createWithUtf8("rub")));
    return price;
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

LArray<ProductData>* InAppPurchase::getProducts() { return products; }

void InAppPurchase::setProducts(LArray<ProductData>* value) { LAssignRetained(products, value); }
