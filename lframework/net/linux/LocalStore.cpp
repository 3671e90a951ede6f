/*
 * Implements the local store: it reads the products file named by the environment, turns payments,
 * restores and product requests into answers, and posts every answer to the main queue. All
 * mutable state lives in one process-wide State behind a single mutex: registered observers, open
 * product requests, unfinished and delivered transactions, the journal and the id counter. A
 * payment first posts a Purchasing update and then its outcome. A transaction stays unfinished
 * until finishTransaction, and observers added later are told again of those already delivered.
 * Purchases persist in a JSON file that is read and rewritten whole on each record.
 */
#include "net/linux/LocalStore.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "native/BoundedJson.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "native/Paths.h"

namespace LStore {
namespace {

using json = nlohmann::json;

// One catalogue product with its configured payment outcome. An empty or unrecognised outcome ends
// in addPayment's last branch, which records a purchase; hasError separates an absent "error" from
// an empty one.
struct Entry {
    Product product;
    std::string outcome;  // purchased, cancelled, failed, deferred
    bool hasError = false;
    std::string error;
};

// An empty or unrecognised restore value counts as finished; only "cancelled" and "failed" make
// restoreCompletedTransactions fail.
struct Catalogue {
    std::vector<Entry> entries;
    std::string restore;  // finished, cancelled, failed
    bool hasRestoreError = false;
    std::string restoreError;
};

// requests holds delegates until answered or cancelled. unfinished keeps the latest non-Purchasing
// state of each transaction. delivered holds the ids already handed to observers. nextId serves
// both transactions and product requests, so their ids never collide.
struct State {
    std::mutex mutex;
    std::vector<TransactionObserver*> observers;
    std::map<uint64_t, ProductsRequestDelegate*> requests;
    std::map<uint64_t, Transaction> unfinished;
    std::set<uint64_t> delivered;
    std::vector<std::string> journal;
    uint64_t nextId = 1;
};

State& state() {
    static State* s = new State;  // kept for the process: tasks may outlive statics
    return *s;
}

void note(const std::string& line) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().journal.push_back(line);
}

uint64_t newId() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().nextId++;
}

// A missing key and a non-string value both give an empty string; present tells them apart, e.g.
// {"title": 5} gives "" with present false.
std::string stringField(const json& o, const char* key, bool* present = nullptr) {
    auto it = o.find(key);
    const bool ok = it != o.end() && it->is_string();
    if (present) *present = ok;
    return ok ? it->get<std::string>() : std::string();
}

bool readJsonFile(const std::string& path, json& out) {
    std::vector<uint8_t> bytes;
    // Reading stops at kMaxFileBytes (1 MiB), and the top level must be an object, so a bare array
    // fails.
    if (!LNative::FileManager::readBytes(path, bytes, LocalStore::kMaxFileBytes)) return false;
    return LNative::parseBoundedJson(bytes.data(), bytes.size(), out) && out.is_object();
}

// Fails only when no file is configured, it cannot be read, or it has no "products" array.
// Non-object items and items without a non-empty string id are skipped. Duplicate ids are kept,
// and addPayment uses the first. Entries are appended, so callers pass an empty Catalogue.
bool loadCatalogue(Catalogue& out) {
    const std::string path = LocalStore::productsFile();
    json doc;
    if (path.empty() || !readJsonFile(path, doc)) return false;
    auto list = doc.find("products");
    if (list == doc.end() || !list->is_array()) return false;
    for (const json& item : *list) {
        if (!item.is_object()) continue;
        Entry e;
        bool hasId = false;
        e.product.identifier = stringField(item, "id", &hasId);
        if (!hasId || e.product.identifier.empty()) continue;
        e.product.title = stringField(item, "title", &e.product.hasTitle);
        e.product.description = stringField(item, "description", &e.product.hasDescription);
        auto price = item.find("price");
        if (price != item.end() && price->is_number()) {
            e.product.hasPrice = true;
            e.product.price = price->get<double>();
        }
        e.product.locale.identifier = stringField(item, "locale", &e.product.hasLocale);
        e.product.locale.currencySymbol = stringField(item, "currency_symbol");
        e.product.locale.currencyCode = stringField(item, "currency_code");
        e.outcome = stringField(item, "purchase");
        e.error = stringField(item, "error", &e.hasError);
        out.entries.push_back(std::move(e));
    }
    out.restore = stringField(doc, "restore");
    out.restoreError = stringField(doc, "restore_error", &out.hasRestoreError);
    return true;
}

// The recorded purchases; a missing file is an empty list, an unreadable
// or damaged one is an error (and is never overwritten).
bool readPurchases(json& list) {
    const std::string path = LocalStore::purchasesFile();
    list = json::array();
    if (!LNative::FileManager::isFileExists(path)) return true;
    json doc;
    if (!readJsonFile(path, doc)) return false;
    auto it = doc.find("purchases");
    if (it == doc.end() || !it->is_array()) return false;
    list = *it;
    return true;
}

// Read, append, rewrite: when readPurchases rejects an existing file, it returns false before
// writing, so a damaged file is left as it is.
bool recordPurchase(const std::string& productId, uint64_t transactionId) {
    json list;
    if (!readPurchases(list)) return false;
    list.push_back(json{{"id", productId}, {"transaction", transactionId}});
    const std::string text = json{{"purchases", list}}.dump(1);
    return LNative::FileManager::writeBytes(LocalStore::purchasesFile(), text.data(), text.size());
}

bool isRegistered(TransactionObserver* o) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& v = state().observers;
    return std::find(v.begin(), v.end(), o) != v.end();
}

// Runs on the main thread: tells every observer registered at that moment.
void deliverUpdate(const std::vector<Transaction>& txs, TransactionObserver* only = nullptr) {
    // The observers are copied under the lock and called without it, so a callback may add or
    // remove observers or finish transactions without locking the non-recursive mutex again. Ids
    // are marked delivered even when no observer is registered.
    std::vector<TransactionObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        observers = state().observers;
        for (const Transaction& t : txs) state().delivered.insert(t.id);
    }
    for (TransactionObserver* o : observers) {
        if (only && o != only) continue;
        // Checked again before each call, so an observer removed by an earlier callback in this
        // round is skipped.
        if (isRegistered(o)) o->updatedTransactions(txs);
    }
}

void postUpdate(Transaction t) {
    // Purchasing updates are never kept; each later update for the same id overwrites the stored
    // one. The store happens when the update is posted, before delivery, which is why addObserver
    // also checks delivered.
    if (t.state != TransactionState::Purchasing) {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().unfinished[t.id] = t;
    }
    LNative::MainQueue::post([t]() { deliverUpdate({t}); });
}

// The error reaches observers only as a pointer when hasError is set; a finished restore passes no
// error.
void postRestoreResult(bool finished, bool hasError, StoreError error) {
    LNative::MainQueue::post([finished, hasError, error]() {
        std::vector<TransactionObserver*> observers;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            observers = state().observers;
        }
        for (TransactionObserver* o : observers) {
            if (!isRegistered(o)) continue;
            if (finished)
                o->restoreFinished();
            else
                o->restoreFailed(hasError ? &error : nullptr);
        }
    });
}

Transaction failed(uint64_t id, const std::string& productId, int code, const std::string& text) {
    Transaction t;
    t.id = id;
    t.productId = productId;
    t.state = TransactionState::Failed;
    t.hasError = true;
    t.error.code = code;
    t.error.description = text;
    return t;
}

}  // namespace

std::string LocalStore::productsFile() {
    const char* v = std::getenv("LF_STORE_PRODUCTS");
    return v ? std::string(v) : std::string();
}

std::string LocalStore::purchasesFile() { return LNative::Paths::dataPath("store_purchases.json"); }

bool LocalStore::canMakePayments() {
    const bool on = !productsFile().empty();
    // Each check adds a journal line, so every isAvailable call and every product request made
    // while the store is on shows in the journal.
    note(std::string("canMakePayments ") + (on ? "yes" : "no"));
    return on;
}

void LocalStore::addObserver(TransactionObserver* observer) {
    if (!observer) return;
    std::vector<Transaction> redeliver;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& v = state().observers;
        // Adding an observer that is already registered does nothing and writes no journal line.
        if (std::find(v.begin(), v.end(), observer) != v.end()) return;
        v.push_back(observer);
        state().journal.push_back("addObserver");
        // Transactions told before but never finished are told again.
        for (const auto& [id, t] : state().unfinished) {
            // Transactions posted but not yet delivered are left out: deliverUpdate reads the
            // observer list when it runs, so the new observer gets them anyway. Deferred
            // transactions are not told again.
            if (state().delivered.count(id) && t.state != TransactionState::Deferred) redeliver.push_back(t);
        }
    }
    if (!redeliver.empty()) {
        // Only this observer is told again, and not at all if it is removed before the task runs.
        LNative::MainQueue::post([redeliver, observer]() { deliverUpdate(redeliver, observer); });
    }
}

void LocalStore::removeObserver(TransactionObserver* observer) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& v = state().observers;
    auto it = std::find(v.begin(), v.end(), observer);
    if (it == v.end()) return;
    v.erase(it);
    state().journal.push_back("removeObserver");
}

void LocalStore::addPayment(const std::string& productId) {
    note("addPayment " + productId);
    // The Purchasing update is posted before anything is checked, so every payment gives two
    // updates with the same id. For example, an unknown product gives Purchasing, then Failed with
    // kErrorProductNotAvailable.
    const uint64_t id = newId();
    Transaction purchasing;
    purchasing.id = id;
    purchasing.productId = productId;
    postUpdate(purchasing);

    Catalogue catalogue;
    if (productsFile().empty()) {
        postUpdate(failed(id, productId, kErrorPaymentNotAllowed, "Purchases are not allowed on this device"));
        return;
    }
    if (!loadCatalogue(catalogue)) {
        postUpdate(failed(id, productId, kErrorUnknown, "Cannot read the product list"));
        return;
    }
    const Entry* entry = nullptr;
    for (const Entry& e : catalogue.entries) {
        if (e.product.identifier == productId) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        postUpdate(failed(id, productId, kErrorProductNotAvailable, "The product is not available"));
        return;
    }
    Transaction t;
    t.id = id;
    t.productId = productId;
    // "cancelled" uses the default text only when no error is configured, while "failed" passes
    // the error even when it is empty. Deferred payments are not recorded.
    if (entry->outcome == "cancelled") {
        t = failed(id, productId, kErrorPaymentCancelled, entry->hasError ? entry->error : "The payment was cancelled");
    } else if (entry->outcome == "failed") {
        t = failed(id, productId, kErrorUnknown, entry->error);
    } else if (entry->outcome == "deferred") {
        t.state = TransactionState::Deferred;
    } else if (recordPurchase(productId, id)) {
        t.state = TransactionState::Purchased;
    } else {
        t = failed(id, productId, kErrorUnknown, "Cannot record the purchase");
    }
    postUpdate(t);
}

void LocalStore::restoreCompletedTransactions() {
    note("restore");
    StoreError error;
    if (productsFile().empty()) {
        error.description = "The store is not available";
        postRestoreResult(false, true, error);
        return;
    }
    Catalogue catalogue;
    if (!loadCatalogue(catalogue)) {
        error.description = "Cannot read the product list";
        postRestoreResult(false, true, error);
        return;
    }
    if (catalogue.restore == "cancelled" || catalogue.restore == "failed") {
        error.code = catalogue.restore == "cancelled" ? kErrorPaymentCancelled : kErrorUnknown;
        // The description is restore_error, or empty when the file gives none.
        error.description = catalogue.restoreError;
        postRestoreResult(false, true, error);
        return;
    }
    json list;
    if (!readPurchases(list)) {
        error.description = "Cannot read the recorded purchases";
        postRestoreResult(false, true, error);
        return;
    }
    // Gives one restored transaction per distinct product id, in first-seen order, each with a
    // fresh id. Entries without a string id are skipped. Restored transactions stay unfinished
    // until they are finished, and the result is posted after all of them.
    std::vector<std::string> seen;
    for (const json& p : list) {
        if (!p.is_object()) continue;
        bool has = false;
        const std::string productId = stringField(p, "id", &has);
        if (!has || std::find(seen.begin(), seen.end(), productId) != seen.end()) continue;
        seen.push_back(productId);
        Transaction t;
        t.id = newId();
        t.productId = productId;
        t.state = TransactionState::Restored;
        postUpdate(t);
    }
    postRestoreResult(true, false, error);
}

void LocalStore::finishTransaction(uint64_t transactionId) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().unfinished.find(transactionId);
    // An unknown id still gets a journal line, "finish N" with no product id.
    state().journal.push_back("finish " + std::to_string(transactionId) +
                              (it != state().unfinished.end() ? " " + it->second.productId : std::string()));
    if (it != state().unfinished.end()) state().unfinished.erase(it);
    state().delivered.erase(transactionId);
}

uint64_t LocalStore::startProductsRequest(const std::vector<std::string>& productIds,
                                          ProductsRequestDelegate* delegate) {
    std::string line = "requestProducts";
    // Ids {"a","b"} give "requestProducts a,b"; an empty list gives "requestProducts".
    for (size_t i = 0; i < productIds.size(); ++i) line += (i ? "," : " ") + productIds[i];
    note(line);
    const uint64_t requestId = newId();
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // The delegate is registered before the answer is posted, so cancelling after this call
        // returns leaves the task nothing to find. A null delegate is stored and then ignored.
        state().requests[requestId] = delegate;
    }
    Catalogue catalogue;
    const bool ok = loadCatalogue(catalogue);
    std::vector<Product> found;
    if (ok) {
        for (const Entry& e : catalogue.entries) {
            // Products come back in catalogue order; an id that appears twice in the catalogue is
            // answered twice.
            if (std::find(productIds.begin(), productIds.end(), e.product.identifier) != productIds.end())
                found.push_back(e.product);
        }
    }
    LNative::MainQueue::post([requestId, ok, found]() {
        ProductsRequestDelegate* d = nullptr;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            auto it = state().requests.find(requestId);
            if (it == state().requests.end()) return;
            d = it->second;
            state().requests.erase(it);
        }
        if (!d) return;
        if (ok) {
            d->productsReceived(requestId, found);
        } else {
            StoreError error;
            error.description = "Cannot read the product list";
            d->productsRequestFailed(requestId, &error);
        }
    });
    return requestId;
}

void LocalStore::cancelProductsRequest(uint64_t requestId) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().requests.erase(requestId);
}

std::vector<std::string> LocalStore::journal() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().journal;
}

std::vector<uint64_t> LocalStore::unfinishedTransactions() {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<uint64_t> ids;
    // The map is ordered, so the ids come back in ascending order.
    for (const auto& [id, t] : state().unfinished) ids.push_back(id);
    return ids;
}

std::vector<std::string> LocalStore::recordedPurchases() {
    json list;
    std::vector<std::string> out;
    if (!readPurchases(list)) return out;
    for (const json& p : list) {
        // Entries without a string id appear here as empty strings, though a restore skips them.
        if (p.is_object()) out.push_back(stringField(p, "id"));
    }
    return out;
}

void LocalStore::resetForTesting() {
    // Observers, the id counter and the purchases file are kept.
    std::lock_guard<std::mutex> lock(state().mutex);
    state().journal.clear();
    state().unfinished.clear();
    state().delivered.clear();
    state().requests.clear();
}

}  // namespace LStore
