#pragma once
// The box store: the two lockable boxes can be bought in the platform
// store. Each box has three products (price tiers); the configuration's
// "box_unlock_price_tariff" picks the tier, and the second box bought is
// offered one tier higher than the first. Prices are placeholders ("$")
// until the store answers with real ones. A delivered product unlocks its
// box, counts a box bought and is reported to the screen that asked.
// Main thread only (store answers arrive through LNative::MainQueue).

#include <map>

#include "classes/helpers/Box.h"
#include "classes/helpers/ConfigManagerDelegate.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"
#include "net/InAppPurchase.h"

class BoxManager;

// Why a purchase did not happen.
enum IapErrorCode : int {
    IAP_ERROR_CANCELLED = 0,        // cancelled by the player
    IAP_ERROR_NETWORK_DOWN = 1,     // failed while the network is down
    IAP_ERROR_NOT_AVAILABLE = 2,    // purchasing not available
    IAP_ERROR_NO_PRODUCTS = 3,      // no products known (the menu's own check)
    IAP_ERROR_FAILED = 4,           // failed while the network is up
};

// The screen waiting for a purchase or a restore (the menu, the settings).
class PurchaseMgrDelegate {
public:
    virtual void boxPurchased(BoxId box) = 0;
    virtual void boxPurchaseFailed(IapErrorCode code) = 0;
    virtual void finishedRestoringPurchasedItems() = 0;
    virtual void failedRestoringPurchasedItems() = 0;
    virtual ~PurchaseMgrDelegate() = default;
};

// Configuration element read here (a direct child of the root).
extern LString* const TAG_BOX_UNLOCK_PRICE_TARIFF;

class PurchaseManager : public LObject,
                        public InAppPurchaseDelegate,
                        public IapDefaultParametersDelegate,
                        public ConfigManagerDelegate {
public:
    // Products per box (one per price tier).
    static constexpr int kTierCount = 3;
    // Price text of a placeholder product.
    static constexpr const char* kFallbackPrice = "$";
    // Price text when the box has no product.
    static constexpr const char* kNoPrice = "$0.00";

    const char* className() const override { return "PurchaseManager"; }
    // Autoreleased manager: placeholder prices, the tier of the
    // configuration (null: tier 0), and its own store front.
    static PurchaseManager* createWithConfigXml(XMLNode* config);
    void dealloc() override;

    virtual PurchaseManager* initWithConfigXml(XMLNode* config);
    // ConfigManagerDelegate: re-reads the tier from the current
    // configuration (ConfigManager::getConfig); an absent element keeps it.
    void onConfigChanged() override;
    // InAppPurchaseDelegate.
    void didRecieveProductsResponse(LArray<ProductData>* products) override;
    void productRequestDidFailWithError(LString* message) override;
    void provideContent(LString* productId) override;
    void transactionCancelled(LString* productId) override;
    void transactionFailed(LString* productId, LString* message) override;
    void finishedRestoringPreviouslyPurchasedItems() override;
    void failedRestoringPreviouslyPurchasedItemsWithError(LString* message) override;
    void cancelledRestoringPreviouslyPurchasedItems() override;
    // IapDefaultParametersDelegate: amount 0, price "$".
    int getFallbackAmountForProductId(LString* productId) override;
    LString* getFallbackPriceForProductId(LString* productId) override;

    // Not retained (the root view owns it).
    void setBoxManager(BoxManager* manager) { boxManager_ = manager; }
    BoxManager* getBoxManager() const { return boxManager_; }

    // Asks the store for the six products.
    void requestProducts();
    // Placeholders while they are in use, else the store's products.
    int productsCount();
    // The store has to be asked (again): the last product request failed,
    // or no real products with prices are known yet (the placeholders do
    // not count).
    bool needsProducts();
    bool isPurchasingAvailable();
    // The product of the box for the current tier and locked boxes, or null
    // (a box other than 1 and 2, or a tier outside the three products).
    LString* getIapId(BoxId box);
    // The price text of the box's current product; "$0.00" when none.
    LString* getPriceForBox(BoxId box);
    // 1 or 2 for the products of those boxes, 0 for anything else.
    BoxId getBoxId(LString* productId);

    // Starts a purchase for the screen; without purchasing, or when the box
    // has no product, the screen hears boxPurchaseFailed(2) at once.
    void purchaseBoxWithDelegate(BoxId box, PurchaseMgrDelegate* delegate);
    void restorePurchasesWithDelegate(PurchaseMgrDelegate* delegate);

    // Reads "box_unlock_price_tariff": its text as an integer (0 when not a
    // number); an absent element keeps the tier.
    void readPriceTier(XMLNode* config);

    int getPriceTier() const { return priceTier_; }
    bool isFallbackActive() const { return fallbackActive_; }
    bool isRestoring() const { return restoring_; }
    PurchaseMgrDelegate* getDelegate() const { return delegate_; }
    // Forgets the screen when it is the one waiting (it is going away).
    void forgetDelegate(PurchaseMgrDelegate* delegate) {
        if (delegate_ == delegate) delegate_ = nullptr;
    }
    LArray<LString>* getProductIds() const { return productIds_.get(); }
    LArray<ProductData>* getFallbackProducts() const { return fallbackProducts_.get(); }
    InAppPurchase* getStore() const { return store_.get(); }

private:
    LString* priceOf(LArray<ProductData>* products, LString* productId);
    void dropDelegate() { delegate_ = nullptr; }

    int priceTier_;
    bool fallbackActive_;
    bool restoring_;
    std::map<int, utility::shared<LArray<LString>>> productsByBox_;
    utility::shared<LArray<LString>> productIds_;
    utility::shared<InAppPurchase> store_;
    utility::shared<LArray<ProductData>> fallbackProducts_;
    BoxManager* boxManager_;
    PurchaseMgrDelegate* delegate_;
};
