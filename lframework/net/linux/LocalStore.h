#pragma once
// The program's own store on this system, standing in for a platform
// payment service. It is off unless the environment variable
// LF_STORE_PRODUCTS names a products file (JSON):
//
//   {
//     "products": [
//       { "id": "com.example.coins100",      // required
//         "title": "100 coins",              // optional
//         "description": "A bag of coins",  // optional
//         "price": 0.99,                     // optional number
//         "locale": "en_US",                 // optional: the price locale...
//         "currency_symbol": "$",            // ...its currency symbol
//         "currency_code": "USD",            // ...and code
//         "purchase": "purchased",           // outcome of a payment:
//                                            // purchased (default),
//                                            // cancelled, failed, deferred
//         "error": "Card declined" }         // optional text of a failure
//     ],
//     "restore": "finished",                 // finished (default),
//                                            // cancelled or failed
//     "restore_error": "..."                 // optional text of a failure
//   }
//
// Completed purchases are recorded in "store_purchases.json" in the data
// folder; a restore gives one restored transaction per recorded product.
// Every answer (transaction updates, restore results, product answers) is
// posted to the main thread through LNative::MainQueue. Every call is
// written to a journal that tests read.

#include <cstdint>
#include <string>
#include <vector>

namespace LStore {

// Store error codes.
enum : int {
    kErrorUnknown = 0,
    kErrorPaymentCancelled = 2,
    kErrorPaymentNotAllowed = 4,
    kErrorProductNotAvailable = 5,
};

struct StoreError {
    int code = kErrorUnknown;
    // The readable description; empty when the store gives none.
    std::string description;
};

enum class TransactionState : int { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct Transaction {
    uint64_t id = 0;
    std::string productId;  // may be empty
    TransactionState state = TransactionState::Purchasing;
    bool hasError = false;
    StoreError error;
};

struct PriceLocale {
    std::string identifier;  // e.g. "en_US"
    std::string currencySymbol;
    std::string currencyCode;
};

struct Product {
    std::string identifier;
    bool hasTitle = false;
    std::string title;
    bool hasDescription = false;
    std::string description;
    bool hasPrice = false;
    double price = 0.0;
    bool hasLocale = false;
    PriceLocale locale;
};

class TransactionObserver {
public:
    virtual void updatedTransactions(const std::vector<Transaction>& transactions) = 0;
    // error null: the store gave no error.
    virtual void restoreFailed(const StoreError* error) = 0;
    virtual void restoreFinished() = 0;

protected:
    ~TransactionObserver() = default;
};

class ProductsRequestDelegate {
public:
    virtual void productsReceived(uint64_t requestId, const std::vector<Product>& products) = 0;
    virtual void productsRequestFailed(uint64_t requestId, const StoreError* error) = 0;

protected:
    ~ProductsRequestDelegate() = default;
};

class LocalStore {
public:
    // Largest products or purchases file read.
    static constexpr uint64_t kMaxFileBytes = 1u << 20;

    // The configured products file, or empty (the store is off).
    static std::string productsFile();
    // The file of completed purchases in the data folder.
    static std::string purchasesFile();

    // Payments are allowed when a products file is configured.
    static bool canMakePayments();

    // Observers are told every transaction update and restore result. A
    // newly added observer is told the transactions not yet finished.
    static void addObserver(TransactionObserver* observer);
    static void removeObserver(TransactionObserver* observer);

    // A payment for the product: a purchasing update, then the outcome
    // configured for it (purchases are recorded first). Unknown products,
    // an unreadable products file and a store that is off fail.
    static void addPayment(const std::string& productId);
    // Restored transactions for every recorded product, then the
    // configured restore result.
    static void restoreCompletedTransactions();
    // Forgets a delivered transaction.
    static void finishTransaction(uint64_t transactionId);

    // Answers with the listed products that the store knows, in the store's
    // order (an empty answer when it knows none), or fails when the
    // products file cannot be read. Returns the request id.
    static uint64_t startProductsRequest(const std::vector<std::string>& productIds,
                                         ProductsRequestDelegate* delegate);
    // The delegate is not told the answer of that request.
    static void cancelProductsRequest(uint64_t requestId);

    // ---- observation (tests) ----
    // One line per call, e.g. "addPayment com.example.coins100",
    // "finish 3 com.example.coins100".
    static std::vector<std::string> journal();
    static std::vector<uint64_t> unfinishedTransactions();
    // Product ids of the recorded purchases, in order.
    static std::vector<std::string> recordedPurchases();
    // Forgets the journal, unfinished transactions and open requests.
    static void resetForTesting();
};

}  // namespace LStore
