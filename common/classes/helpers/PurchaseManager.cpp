/*
 * Builds the product lists of the two lockable boxes from the fixed name tables and keeps
 * placeholder products until the store reports real ones. It also turns store callbacks into box
 * unlocks and delegate calls. initWithConfigXml must run first, because it fills productsByBox_,
 * productIds_, fallbackProducts_ and store_, which every query reads. fallbackActive_ decides
 * whether prices come from the placeholders or from the store's list: didRecieveProductsResponse
 * clears it and productRequestDidFailWithError sets it. delegate_ holds the one waiting screen;
 * each ending callback drops it before calling it, except a delivery during a restore.
 */
#include "classes/helpers/PurchaseManager.h"

#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "prefs/Preferences.h"
#include "native/Device.h"

namespace {

// Allocated with a plain new and never released. It is called during static initialisation for the
// global tag below.
LString* makeTag(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

// Product names of the boxes, one per price tier.
const char* const kSecondBoxNames[PurchaseManager::kTierCount] = {"secondpack1", "secondpack2", "secondpack3"};
const char* const kThirdBoxNames[PurchaseManager::kTierCount] = {"thirdpack1", "thirdpack2", "thirdpack3"};

// Keeps the three names in tier order, so index i of the returned list is tier i; getIapId depends
// on this when it indexes by tier.
LArray<LString>* productList(const char* const (&names)[PurchaseManager::kTierCount]) {
    LArray<LString>* list = LArray<LString>::create();
    for (const char* n : names) {
        LString* name = LString::createWithUtf8(n);
        LString* id = Preferences::_makeid(name, Preferences::ID_STORE_PRODUCT);
        list->addObject(id);
        LSafeRelease(id);
    }
    return list;
}

// A null on either side never matches, so a product without an identifier is skipped instead of
// compared.
bool sameText(LString* a, LString* b) { return a && b && a->isEqualToString(b); }

}  // namespace

LString* const TAG_BOX_UNLOCK_PRICE_TARIFF = makeTag("box_unlock_price_tariff");

// Two-step construction: a failed init releases the half-built object and returns null, and a
// successful one returns the manager autoreleased.
PurchaseManager* PurchaseManager::createWithConfigXml(XMLNode* config) {
    PurchaseManager* m = LAlloc<PurchaseManager>();
    if (!m->initWithConfigXml(config)) {
        m->release();
        return nullptr;
    }
    return LAutorelease(m);
}

PurchaseManager* PurchaseManager::initWithConfigXml(XMLNode* config) {
    // The flags and the tier are set before readPriceTier, so a null config or an absent element
    // leaves tier 0.
    fallbackActive_ = true;
    restoring_ = false;
    priceTier_ = 0;
    readPriceTier(config);

    LArray<LString>* second = productList(kSecondBoxNames);
    LArray<LString>* third = productList(kThirdBoxNames);
    if (!second || !third) return nullptr;
    productsByBox_[BOX_ID_SECOND] = second;
    productsByBox_[BOX_ID_THIRD] = third;

    // productIds_ holds the second box's three ids followed by the third box's, six in all. The
    // placeholders follow the same order.
    LArray<LString>* all = LArray<LString>::create();
    LArray<ProductData>* fallbacks = LArray<ProductData>::create();
    if (!all || !fallbacks) return nullptr;
    for (LArray<LString>* list : {second, third}) {
        for (int i = 0; i < list->count(); ++i) all->addObject(list->objectAtIndex(i));
    }
    // Each placeholder is filled through the same fallback getters that the store calls as its
    // default-parameters delegate, so changing those two overrides changes what the menu shows
    // before the store answers.
    for (int i = 0; i < all->count(); ++i) {
        LString* id = all->objectAtIndex(i);
        ProductData* p = ProductData::create();
        p->setProductIdentifier(id);
        p->setAmount(getFallbackAmountForProductId(id));
        p->setPrice(getFallbackPriceForProductId(id));
        fallbacks->addObject(p);
    }
    productIds_ = all;
    fallbackProducts_ = fallbacks;

    InAppPurchase* store = InAppPurchase::create();
    if (!store) return nullptr;
    store_ = store;
    store_->delegate = this;
    store_->defaultParametersDelegate = this;
    return this;
}

void PurchaseManager::dealloc() {
    // Both store pointers back to this object are cleared, so the store does not keep a delegate
    // that is about to be destroyed.
    if (store_) {
        store_->delegate = nullptr;
        store_->defaultParametersDelegate = nullptr;
    }
    LObject::dealloc();
}

void PurchaseManager::readPriceTier(XMLNode* config) {
    if (!config) return;
    XMLNode* e = config->findChildWithTagNameRecursively(TAG_BOX_UNLOCK_PRICE_TARIFF, false);
    if (!e) return;
    priceTier_ = e->text ? e->text->intValue() : 0;
}

void PurchaseManager::onConfigChanged() { readPriceTier(ConfigManager::getConfig()); }

int PurchaseManager::getFallbackAmountForProductId(LString*) { return 0; }

LString* PurchaseManager::getFallbackPriceForProductId(LString*) { return LString::createWithUtf8(kFallbackPrice); }

void PurchaseManager::requestProducts() {
    if (store_) store_->requestProductsData(productIds_.get());
}

int PurchaseManager::productsCount() {
    if (fallbackActive_) return fallbackProducts_ ? fallbackProducts_->count() : 0;
    LArray<ProductData>* products = store_ ? store_->getProducts() : nullptr;
    return products ? products->count() : 0;
}

bool PurchaseManager::needsProducts() {
    // A failed request brings the placeholders back.
    if (fallbackActive_) return true;
    LArray<ProductData>* products = store_ ? store_->getProducts() : nullptr;
    // Outside the placeholder state, a missing or empty store list still needs a request.
    return !products || products->count() == 0;
}

bool PurchaseManager::isPurchasingAvailable() { return store_ && store_->isAvailable(); }

LString* PurchaseManager::getIapId(BoxId box) {
    auto it = productsByBox_.find(box);
    if (it == productsByBox_.end() || !it->second) return nullptr;
    // Without a box manager, two locked boxes are assumed and the base tier is used. Example: tier
    // 1 with one box still locked gives index 2, the third product. Tier 2 with one locked box
    // gives index 3, which is out of range, so the result is null.
    const int locked = boxManager_ ? boxManager_->getLockedBoxesCount() : 2;
    const int tier = locked == 1 ? priceTier_ + 1 : priceTier_;
    if (tier < 0 || tier >= it->second->count()) return nullptr;
    return it->second->objectAtIndex(tier);
}

LString* PurchaseManager::priceOf(LArray<ProductData>* products, LString* productId) {
    if (!products || !productId) return nullptr;
    for (int i = 0; i < products->count(); ++i) {
        ProductData* p = products->objectAtIndex(i);
        if (p && sameText(p->getProductIdentifier(), productId)) return p->getPrice();
    }
    return nullptr;
}

LString* PurchaseManager::getPriceForBox(BoxId box) {
    LArray<ProductData>* products =
        fallbackActive_ ? fallbackProducts_.get() : (store_ ? store_->getProducts() : nullptr);
    LString* price = priceOf(products, getIapId(box));
    return price ? price : LString::createWithUtf8(kNoPrice);
}

// Searches both boxes' lists in order. BOX_ID_FIRST stands for "no box", which provideContent
// rejects.
BoxId PurchaseManager::getBoxId(LString* productId) {
    if (!productId) return BOX_ID_FIRST;
    for (const auto& entry : productsByBox_) {
        LArray<LString>* list = entry.second.get();
        for (int i = 0; list && i < list->count(); ++i) {
            if (sameText(list->objectAtIndex(i), productId)) return BoxId(entry.first);
        }
    }
    return BOX_ID_FIRST;
}

void PurchaseManager::purchaseBoxWithDelegate(BoxId box, PurchaseMgrDelegate* delegate) {
    // Any screen still waiting from an earlier call is replaced, so only the latest screen hears
    // results.
    delegate_ = delegate;
    LString* productId = getIapId(box);
    // A box without a product (an unknown box or a configured tier beyond
    // the last product) cannot be bought: reported like a store that takes
    // no payments.
    if (!isPurchasingAvailable() || !productId) {
        if (delegate_) delegate_->boxPurchaseFailed(IAP_ERROR_NOT_AVAILABLE);
        dropDelegate();
        return;
    }
    // The outcome arrives later through provideContent, transactionCancelled or transactionFailed.
    store_->purchase(productId);
}

void PurchaseManager::restorePurchasesWithDelegate(PurchaseMgrDelegate* delegate) {
    // restoring_ stays true until one of the three callbacks that end a restore. That keeps
    // delegate_ across every provideContent in between.
    restoring_ = true;
    delegate_ = delegate;
    if (store_) store_->restorePurchases();
}

void PurchaseManager::didRecieveProductsResponse(LArray<ProductData>* products) {
    if (!products) return;
    // No first product: no real prices arrived, the placeholders stay.
    ProductData* first = products->count() > 0 ? products->objectAtIndex(0) : nullptr;
    if (!first) return;
    // Real prices take over unless the first product's currency code is "hardcoded". This method
    // only ever clears the flag.
    if (!sameText(first->getCurrencyCode(), LString::createWithUtf8("hardcoded"))) fallbackActive_ = false;
}

// A failed request returns to placeholder prices, even after real prices were shown.
void PurchaseManager::productRequestDidFailWithError(LString*) { fallbackActive_ = true; }

void PurchaseManager::provideContent(LString* productId) {
    const BoxId box = getBoxId(productId);
    // Unknown products and a missing box manager deliver nothing. An already unlocked box is
    // neither unlocked nor counted again, so a repeated delivery or restore leaves the bought
    // count unchanged.
    if (box == BOX_ID_FIRST || !boxManager_) return;
    Box* b = boxManager_->getBoxWithId(box);
    if (!b || b->getBoxStatus() == BOX_STATUS_UNLOCKED) return;
    {
        // The box and the count of boxes bought are saved together.
        Preferences::SaveBatch step(Preferences::myInstance);
        boxManager_->unlockBox(box);
        GameInfo::incrementBoxesBought();
    }
    if (delegate_) {
        // The delegate is copied and dropped before the call, so a callback that starts another
        // purchase keeps its new delegate.
        PurchaseMgrDelegate* d = delegate_;
        // A restore may deliver several boxes to the same screen.
        if (!restoring_) dropDelegate();
        d->boxPurchased(box);
    }
}

void PurchaseManager::transactionCancelled(LString*) {
    // The same order holds here: the delegate is cleared first and called afterwards.
    PurchaseMgrDelegate* d = delegate_;
    dropDelegate();
    if (d) d->boxPurchaseFailed(IAP_ERROR_CANCELLED);
}

void PurchaseManager::transactionFailed(LString*, LString*) {
    PurchaseMgrDelegate* d = delegate_;
    dropDelegate();
    // The network state at the moment of failure decides whether the screen hears a network-down
    // failure or a general one.
    if (d) d->boxPurchaseFailed(Device::connectedToNetwork() ? IAP_ERROR_FAILED : IAP_ERROR_NETWORK_DOWN);
}

void PurchaseManager::finishedRestoringPreviouslyPurchasedItems() {
    restoring_ = false;
    PurchaseMgrDelegate* d = delegate_;
    dropDelegate();
    if (d) d->finishedRestoringPurchasedItems();
}

void PurchaseManager::failedRestoringPreviouslyPurchasedItemsWithError(LString*) {
    restoring_ = false;
    PurchaseMgrDelegate* d = delegate_;
    dropDelegate();
    if (d) d->failedRestoringPurchasedItems();
}

// A cancelled restore reaches the screen as a failed restore.
void PurchaseManager::cancelledRestoringPreviouslyPurchasedItems() {
    restoring_ = false;
    PurchaseMgrDelegate* d = delegate_;
    dropDelegate();
    if (d) d->failedRestoringPurchasedItems();
}
