#pragma once
// The platform side of the store front: registered with the local store,
// it turns transaction updates, restore results and product answers into
// InAppPurchaseDelegate calls, and finishes every handled transaction.

#include <cstdint>
#include <string>
#include <vector>

#include "net/InAppPurchase.h"
#include "net/linux/LocalStore.h"

namespace LStore {

// Number formatting of a price locale (its language decides the decimal
// and grouping marks and where the currency symbol stands).
// Currency style: two decimals (none for JPY and KRW) and the symbol;
// decimal style: up to three decimals, trailing zeros dropped.
std::string formatCurrency(double value, const PriceLocale& locale);
std::string formatDecimal(double value, const PriceLocale& locale);
// The number as a plain decimal text ("0.99", "75", "1.5").
std::string plainDecimal(double value);

}  // namespace LStore

class PurchaseObserver final : public LStore::TransactionObserver, public LStore::ProductsRequestDelegate {
public:
    // Registers itself with the store.
    explicit PurchaseObserver(InAppPurchase* front);
    // Unregisters itself and drops its open product requests.
    ~PurchaseObserver();
    PurchaseObserver(const PurchaseObserver&) = delete;
    PurchaseObserver& operator=(const PurchaseObserver&) = delete;

    void requestProducts(const std::vector<std::string>& productIds);

    void updatedTransactions(const std::vector<LStore::Transaction>& transactions) override;
    void restoreFailed(const LStore::StoreError* error) override;
    void restoreFinished() override;
    void productsReceived(uint64_t requestId, const std::vector<LStore::Product>& products) override;
    void productsRequestFailed(uint64_t requestId, const LStore::StoreError* error) override;

    // The product facts as the front hands them on (autoreleased).
    static ProductData* productData(const LStore::Product& product, IapDefaultParametersDelegate* fallbacks);

private:
    void forgetRequest(uint64_t requestId);

    InAppPurchase* front_;
    std::vector<uint64_t> requests_;
};
