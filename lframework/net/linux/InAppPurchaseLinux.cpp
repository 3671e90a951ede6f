// The store front over the local store layer.

#include <string>
#include <vector>

#include "net/InAppPurchase.h"
#include "net/linux/LocalStore.h"
#include "net/linux/PurchaseObserver.h"

// Out of line: the observer is a complete type only here.
InAppPurchase::InAppPurchase() = default;
InAppPurchase::~InAppPurchase() = default;

LObject* InAppPurchase::init() {
    if (!LObject::init()) return nullptr;
    observer_ = std::make_unique<PurchaseObserver>(this);
    return this;
}

void InAppPurchase::dealloc() {
    // The observer points back at this store front: it goes first.
    observer_.reset();
    LObject::dealloc();
}

bool InAppPurchase::isAvailable() { return LStore::LocalStore::canMakePayments(); }

void InAppPurchase::requestProductsData(LArray<LString>* productIds) {
    if (!LStore::LocalStore::canMakePayments()) return;
    // A set: each id once, in the order given.
    std::vector<std::string> ids;
    if (productIds) {
        for (LString* s : *productIds) {
            if (!s) continue;
            std::string id = s->asUtf8();
            bool seen = false;
            for (const std::string& known : ids) seen = seen || known == id;
            if (!seen) ids.push_back(std::move(id));
        }
    }
    observer_->requestProducts(ids);
}

void InAppPurchase::purchase(LString* productId) {
    LStore::LocalStore::addPayment(productId ? productId->asUtf8() : std::string());
}

void InAppPurchase::restorePurchases() { LStore::LocalStore::restoreCompletedTransactions(); }
