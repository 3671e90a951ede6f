#pragma once
// Store purchases: the front to the platform store. It asks the store for
// product data, starts purchases and restores, and reports every outcome
// to one InAppPurchaseDelegate. Product facts travel as ProductData with a
// display price already formatted for the player.
//
// On this system the store is the program's own local store layer
// (net/linux/LocalStore.h): it is off unless a products file is configured,
// and its answers arrive on the main thread at the next
// LNative::MainQueue::drain().

#include <memory>

#include "ios/LObject.h"
#include "ios/LString.h"

class PurchaseObserver;

class ProductData : public LObject {
public:
    const char* className() const override { return "ProductData"; }
    // Autoreleased; null texts, amount 0, price number 0.
    static ProductData* create();

    // Each setter holds the new text and lets go of the old.
    void setProductIdentifier(LString* value);
    void setDescription(LString* value);
    void setCurrencyCode(LString* value);
    void setPrice(LString* value);
    void setPriceValue(LString* value);
    void setAmount(int value) { amount = value; }
    void setPriceAsNumber(double value) { priceAsNumber = value; }

    LString* getProductIdentifier() const { return productIdentifier.get(); }
    int getAmount() const { return amount; }
    LString* getDescription() const { return description.get(); }
    // The display price. A price ending in "руб." is rewritten (and kept)
    // as the text before that suffix followed by "rub" unless the stored
    // locale preference is "ru".
    LString* getPrice();
    LString* getPriceValue() const { return priceValue.get(); }
    LString* getCurrencyCode() const { return currencyCode.get(); }
    double getPriceAsNumber() const { return priceAsNumber; }

private:
    utility::shared<LString> productIdentifier;
    int amount;
    utility::shared<LString> description;
    utility::shared<LString> price;
    utility::shared<LString> priceValue;
    utility::shared<LString> currencyCode;
    double priceAsNumber;
};

class InAppPurchaseDelegate {
public:
    // A purchase or a restore of that product has completed.
    virtual void provideContent(LString* productId) = 0;
    // The player cancelled the payment.
    virtual void transactionCancelled(LString* productId) = 0;
    virtual void transactionFailed(LString* productId, LString* message) = 0;
    virtual void didRecieveProductsResponse(LArray<ProductData>* products) = 0;
    virtual void productRequestDidFailWithError(LString* message) = 0;
    virtual void finishedRestoringPreviouslyPurchasedItems() = 0;
    virtual void failedRestoringPreviouslyPurchasedItemsWithError(LString* message) = 0;
    virtual void cancelledRestoringPreviouslyPurchasedItems() = 0;
    virtual ~InAppPurchaseDelegate() = default;
};

// Amounts and prices used when the store leaves them out.
class IapDefaultParametersDelegate {
public:
    virtual int getFallbackAmountForProductId(LString* productId) = 0;
    virtual LString* getFallbackPriceForProductId(LString* productId) = 0;

protected:
    ~IapDefaultParametersDelegate() = default;
};

class InAppPurchase : public LObject {
public:
    InAppPurchase();
    ~InAppPurchase() override;
    const char* className() const override { return "InAppPurchase"; }
    // Autoreleased front with its store observer registered.
    static InAppPurchase* create();
    LObject* init() override;
    // Unregisters the observer; pending store answers are then dropped.
    void dealloc() override;

    // Whether the store allows payments here.
    virtual bool isAvailable();
    // When payments are allowed, one product request for the set of ids;
    // otherwise nothing.
    virtual void requestProductsData(LArray<LString>* productIds);
    // Adds a payment for that product to the store's queue.
    virtual void purchase(LString* productId);
    // Asks the store to restore completed purchases.
    virtual void restorePurchases();
    // The last product array, or null.
    virtual LArray<ProductData>* getProducts();
    virtual void setProducts(LArray<ProductData>* value);

    // Neither is retained; set directly by the owner.
    InAppPurchaseDelegate* delegate;
    IapDefaultParametersDelegate* defaultParametersDelegate;

private:
    utility::shared<LArray<ProductData>> products;
    std::unique_ptr<PurchaseObserver> observer_;
};
