// The store front over the local store layer: the store off without a
// products file, product answers with their amounts and price texts,
// payments and their outcomes, restores, and delivery on the main thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "prefs/Preferences.h"
#include "ios/LObject.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "net/InAppPurchase.h"
#include "net/linux/LocalStore.h"
#include "net/linux/PurchaseObserver.h"
#include "support/TestDirs.h"

namespace {

LString* S(const std::string& s) { return LString::createFromStdString(s); }
// A null LString becomes "<null>", so a missing id or message still shows up in an event.
std::string str(LString* s) { return s ? s->asUtf8() : std::string("<null>"); }

// Writes each delegate call as one line of text, in arrival order. It also notes whether any call
// came from a thread other than the one that made the Recorder. The tests compare these lines with
// the expected sequence.
struct Recorder : InAppPurchaseDelegate {
    std::vector<std::string> events;
    LArray<ProductData>* products = nullptr;
    bool offMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();

    void note(const std::string& e) {
        events.push_back(e);
        if (std::this_thread::get_id() != mainThread) offMainThread = true;
    }
    void provideContent(LString* id) override { note("provide " + str(id)); }
    void transactionCancelled(LString* id) override { note("cancelled " + str(id)); }
    void transactionFailed(LString* id, LString* message) override { note("failed " + str(id) + "|" + str(message)); }
    // Keeps the array for later checks; a null array is written as a count of -1.
    void didRecieveProductsResponse(LArray<ProductData>* array) override {
        products = array;
        note("products " + std::to_string(array ? array->count() : -1));
    }
    void productRequestDidFailWithError(LString* message) override { note("productsFailed " + str(message)); }
    void finishedRestoringPreviouslyPurchasedItems() override { note("restoreFinished"); }
    void failedRestoringPreviouslyPurchasedItemsWithError(LString* message) override {
        note("restoreFailed " + str(message));
    }
    void cancelledRestoringPreviouslyPurchasedItems() override { note("restoreCancelled"); }
};

// Answers every product id with amount 7 and a price text naming the id, so the tests can see when
// the fallback was used.
struct Fallbacks : IapDefaultParametersDelegate {
    int getFallbackAmountForProductId(LString*) override { return 7; }
    LString* getFallbackPriceForProductId(LString* id) override { return S("fallback for " + str(id)); }
};

class InAppPurchaseTest : public ::testing::Test {
protected:
    // Each test starts with an empty main queue, a reset store layer, no recorded purchases and no
    // products file, so answers from one test cannot reach another.
    void SetUp() override {
        LNative::MainQueue::clear();
        LStore::LocalStore::resetForTesting();
        LNative::FileManager::remove(LStore::LocalStore::purchasesFile());
        unsetenv("LF_STORE_PRODUCTS");
        dir_ = lftest::makeTempDir("store");
    }
    void TearDown() override {
        // Answers still queued are delivered before the pool is drained.
        LNative::MainQueue::drain();
        LAutoReleasePool::instance()->performAutorelease();
        unsetenv("LF_STORE_PRODUCTS");
    }
    // Writes the catalogue to a file and points LF_STORE_PRODUCTS at it, so the next store call
    // reads the products from there.
    void useProducts(const std::string& json) {
        const std::string path = dir_ + "/products.json";
        lftest::writeFile(path, json);
        setenv("LF_STORE_PRODUCTS", path.c_str(), 1);
    }
    // Sets the Recorder as the delegate of a new front; the loops clear delegate again before
    // their Recorder leaves scope.
    InAppPurchase* front(Recorder* r) {
        InAppPurchase* p = InAppPurchase::create();
        p->delegate = r;
        return p;
    }
    static LArray<LString>* ids(std::initializer_list<const char*> list) {
        LArray<LString>* a = LArray<LString>::create();
        for (const char* s : list) a->addObject(S(s));
        return a;
    }
    // Looks for an exact line in the store layer's journal of calls.
    static bool journalHas(const std::string& line) {
        for (const std::string& l : LStore::LocalStore::journal())
            if (l == line) return true;
        return false;
    }
    std::string dir_;
};

// The expected amounts match the number in each title; for example, "Box x25" gives 25. "hidden"
// is never requested, "bare" has no title, currency or description, and the last entry has no id.
const char* kCatalogue = R"({
  "products": [
    {"id": "coins100", "title": "100 coins", "description": "A bag", "price": 0.99,
     "locale": "en_US", "currency_symbol": "$", "currency_code": "USD"},
    {"id": "hidden", "title": "5", "price": 1},
    {"id": "big", "title": "1000 coins", "price": 1234.5, "locale": "en_US", "currency_symbol": "$",
     "currency_code": "USD"},
    {"id": "euro", "title": "Box x25", "price": 1.5, "locale": "de_DE", "currency_symbol": "€",
     "currency_code": "EUR"},
    {"id": "rub", "title": "3", "price": 75, "locale": "ru_RU", "currency_symbol": "руб.",
     "currency_code": "RUB"},
    {"id": "bare", "price": 2},
    {"title": "no id", "price": 3}
  ]
})";

TEST_F(InAppPurchaseTest, StoreIsOffWithoutAProductsFile) {
    // An unset variable and an empty one both count as having no products file.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        if (value) setenv("LF_STORE_PRODUCTS", value, 1);
        Recorder r;
        InAppPurchase* p = front(&r);
        EXPECT_FALSE(p->isAvailable());
        p->requestProductsData(ids({"coins100"}));
        p->purchase(S("coins100"));
        p->restorePurchases();
        EXPECT_TRUE(r.events.empty());  // nothing before the queue is drained
        LNative::MainQueue::drain();
        // Only the purchase and the restore answer. The product request gives no event at all, and
        // the journal shows it never reached the store layer.
        EXPECT_EQ(r.events, (std::vector<std::string>{"failed coins100|Purchases are not allowed on this device",
                                                      "restoreFailed The store is not available"}));
        EXPECT_FALSE(journalHas("requestProducts coins100"));
        EXPECT_EQ(p->getProducts(), nullptr);
        EXPECT_TRUE(LStore::LocalStore::unfinishedTransactions().empty());
        EXPECT_TRUE(LStore::LocalStore::recordedPurchases().empty());
        // The Recorder is local to this pass of the loop, so the front's delegate is cleared
        // before it ends.
        p->delegate = nullptr;
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST_F(InAppPurchaseTest, ProductAnswersCarryAmountsAndFormattedPrices) {
    useProducts(kCatalogue);
    for (bool withFallbacks : {false, true}) {
        SCOPED_TRACE(withFallbacks ? "with fallbacks" : "without fallbacks");
        Recorder r;
        Fallbacks fallbacks;
        InAppPurchase* p = front(&r);
        if (withFallbacks) p->defaultParametersDelegate = &fallbacks;
        // A readable products file turns the store on.
        EXPECT_TRUE(p->isAvailable());
        // Asks for coins100 twice, and also for an id in no catalogue.
        p->requestProductsData(ids({"bare", "coins100", "euro", "rub", "big", "coins100", "unknown"}));
        // The request passed on keeps each id once, in first-seen order, and keeps the unknown
        // one.
        EXPECT_TRUE(journalHas("requestProducts bare,coins100,euro,rub,big,unknown"));
        EXPECT_TRUE(r.events.empty());
        LNative::MainQueue::drain();
        // One answer with five products: the duplicate is merged and the unknown id left out.
        ASSERT_EQ(r.events, std::vector<std::string>{"products 5"});
        EXPECT_FALSE(r.offMainThread);
        ASSERT_EQ(p->getProducts(), r.products);

        // Rows follow the catalogue's order, not the request's. bare has no locale or currency, so
        // its price text is empty and its amount 0, unless the fallback delegate supplies 7 and
        // its own text. Its value is still the catalogue's 2.
        struct Expect {
            const char* id;
            int amount;
            std::string price;
            const char* value;
            const char* code;
            const char* description;
            double number;
        } expected[] = {  // in the store's order
            {"coins100", 100, "$0.99", "0.99", "USD", "A bag", 0.99},
            {"big", 1000, "$1,234.50", "1234.5", "USD", "", 1234.5},
            {"euro", 25, "EUR 1,5", "1.5", "EUR", "", 1.5},
            {"rub", 3, "75,00 руб.", "75", "RUB", "", 75},
            {"bare", withFallbacks ? 7 : 0, withFallbacks ? "fallback for bare" : "", "2", "", "", 2},
        };
        for (int i = 0; i < 5; ++i) {
            ProductData* d = r.products->objectAtIndex(i);
            const Expect& e = expected[i];
            SCOPED_TRACE(e.id);
            EXPECT_EQ(str(d->getProductIdentifier()), e.id);
            EXPECT_EQ(d->getAmount(), e.amount);
            EXPECT_EQ(str(d->getPriceValue()), e.value);
            EXPECT_EQ(str(d->getCurrencyCode()), e.code);
            EXPECT_EQ(str(d->getDescription()), e.description);
            EXPECT_DOUBLE_EQ(d->getPriceAsNumber(), e.number);
            // The raw text: getPrice may rewrite a rouble price (see below).
            if (std::string(e.id) != "rub") {
                EXPECT_EQ(str(d->getPrice()), e.price);
            }
        }
        p->delegate = nullptr;
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST_F(InAppPurchaseTest, FailedProductRequests) {
    // A request whose ids match nothing, or an empty list, gives the connection message. A damaged
    // file, a products value that is not an array, or a missing file gives the read message.
    struct Case {
        const char* name;
        const char* file;  // null: the products file is missing
        const char* event;
    } cases[] = {
        {"no product known", kCatalogue, "productsFailed Cannot connect to iTunes Store"},
        {"empty list", R"({"products": []})", "productsFailed Cannot connect to iTunes Store"},
        {"damaged file", R"({"products": [ {"id": )", "productsFailed Cannot read the product list"},
        {"wrong type", R"({"products": {"id": "x"}})", "productsFailed Cannot read the product list"},
        {"missing file", nullptr, "productsFailed Cannot read the product list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            useProducts(c.file);
        } else {
            // Points at a file that does not exist in the fresh folder.
            setenv("LF_STORE_PRODUCTS", (dir_ + "/absent.json").c_str(), 1);
        }
        Recorder r;
        InAppPurchase* p = front(&r);
        p->requestProductsData(ids({"nothing-like-it"}));
        LNative::MainQueue::drain();
        EXPECT_EQ(r.events, std::vector<std::string>{c.event});
        EXPECT_EQ(p->getProducts(), nullptr);
        p->delegate = nullptr;
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST_F(InAppPurchaseTest, PaymentOutcomesReachTheDelegateAndEveryTransactionIsFinished) {
    // The purchase field picks the outcome: without it the purchase succeeds, and the error field
    // sets the failure text.
    useProducts(R"({"products": [
        {"id": "a", "price": 1},
        {"id": "b", "purchase": "cancelled"},
        {"id": "c", "purchase": "failed", "error": "Card declined"},
        {"id": "d", "purchase": "failed"},
        {"id": "e", "purchase": "deferred"}
    ]})");
    Recorder r;
    InAppPurchase* p = front(&r);
    // zz is in no catalogue and nullptr is no id at all; both fail as unavailable, the null one
    // under the name "Unknown product".
    for (const char* id : {"a", "b", "c", "d", "e", "zz"}) p->purchase(S(id));
    p->purchase(nullptr);
    EXPECT_TRUE(r.events.empty());
    LNative::MainQueue::drain();
    EXPECT_FALSE(r.offMainThread);
    // There is no event for e: a deferred purchase stays silent.
    EXPECT_EQ(r.events, (std::vector<std::string>{
                            "provide a",
                            "cancelled b",
                            "failed c|Card declined",
                            "failed d|Unknown store error",
                            "failed zz|The product is not available",
                            "failed Unknown product|The product is not available",
                        }));
    // Handled transactions are finished; the deferred one waits.
    int finished = 0;
    // Six finish lines: a to d, zz and the null purchase. e is the one left unfinished.
    for (const std::string& line : LStore::LocalStore::journal()) finished += line.rfind("finish ", 0) == 0;
    EXPECT_EQ(finished, 6);
    // Each handled id must have a finish line whose last word is that id.
    for (const char* id : {"a", "b", "c", "d", "zz"}) {
        bool found = false;
        for (const std::string& line : LStore::LocalStore::journal())
            found = found || (line.rfind("finish ", 0) == 0 && line.size() > 2 &&
                              line.substr(line.rfind(' ') + 1) == id);
        EXPECT_TRUE(found) << id;
    }
    EXPECT_EQ(LStore::LocalStore::unfinishedTransactions().size(), 1u);
    // Only the successful purchase is recorded.
    EXPECT_EQ(LStore::LocalStore::recordedPurchases(), std::vector<std::string>{"a"});
}

TEST_F(InAppPurchaseTest, NoDelegateStillFinishesTransactions) {
    useProducts(R"({"products": [{"id": "a"}, {"id": "b", "purchase": "failed"}]})");
    // No delegate is set, so the outcomes have nowhere to go; still, a is recorded and both
    // transactions are finished.
    InAppPurchase* p = InAppPurchase::create();
    p->purchase(S("a"));
    p->purchase(S("b"));
    LNative::MainQueue::drain();
    EXPECT_TRUE(LStore::LocalStore::unfinishedTransactions().empty());
    EXPECT_EQ(LStore::LocalStore::recordedPurchases(), std::vector<std::string>{"a"});
}

TEST_F(InAppPurchaseTest, DamagedPurchaseRecordIsKeptAndThePurchaseFails) {
    useProducts(R"({"products": [{"id": "a"}]})");
    // A purchases file that is not JSON makes the purchase fail, and the file is not overwritten.
    lftest::writeFile(LStore::LocalStore::purchasesFile(), "{not json");
    Recorder r;
    InAppPurchase* p = front(&r);
    p->purchase(S("a"));
    LNative::MainQueue::drain();
    EXPECT_EQ(r.events, std::vector<std::string>{"failed a|Cannot record the purchase"});
    EXPECT_EQ(lftest::readFile(LStore::LocalStore::purchasesFile()), "{not json");
}

// Files nested far deeper than any real one are refused like damaged ones:
// the purchase or restore fails with its message, nothing crashes and the
// file is left as it was.
TEST_F(InAppPurchaseTest, DeeplyNestedStoreFilesAreRefused) {
    // Opening brackets followed by as many closing ones; for example, nested(2) is "[[]]".
    auto nested = [](int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); };
    const std::string deep = nested(100000);
    const std::string deepPurchases = R"({"purchases": )" + deep + "}";
    struct Case {
        const char* name;
        std::string products;
        std::string purchases;  // empty: no purchases file
        std::vector<std::string> afterPurchase;
        std::vector<std::string> afterRestore;
    } cases[] = {
        {"purchases", R"({"products": [{"id": "a"}]})", deepPurchases,
         {"failed a|Cannot record the purchase"}, {"restoreFailed Cannot read the recorded purchases"}},
        {"products", R"({"products": [{"id": "a"}], "x": )" + deep + "}", "",
         {"failed a|Cannot read the product list"}, {"restoreFailed Cannot read the product list"}},
        {"within the cap", R"({"products": [{"id": "a"}], "x": )" + nested(30) + "}", "",
         {"provide a"}, {"provide a", "restoreFinished"}},
    };
    // A deep purchases file fails both the purchase and the restore when it is read. A deep
    // products file fails both on the product list. Thirty levels pass, and the restore then gives
    // back the a bought just before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so the purchase from the previous case does not carry over.
        LNative::FileManager::remove(LStore::LocalStore::purchasesFile());
        if (!c.purchases.empty()) lftest::writeFile(LStore::LocalStore::purchasesFile(), c.purchases);
        useProducts(c.products);
        Recorder r;
        InAppPurchase* p = front(&r);
        p->purchase(S("a"));
        LNative::MainQueue::drain();
        EXPECT_EQ(r.events, c.afterPurchase);
        r.events.clear();
        p->restorePurchases();
        LNative::MainQueue::drain();
        EXPECT_EQ(r.events, c.afterRestore);
        if (!c.purchases.empty()) {
            // The refused file is left exactly as written.
            EXPECT_EQ(lftest::readFile(LStore::LocalStore::purchasesFile()), c.purchases);
        }
        p->delegate = nullptr;
    }
}

TEST_F(InAppPurchaseTest, RestoreGivesEveryRecordedProductThenTheResult) {
    // Shared by every case; each case appends its restore outcome fields.
    const std::string products = R"("products": [{"id": "a"}, {"id": "e"}])";
    struct Case {
        const char* restore;
        std::vector<std::string> events;
    } cases[] = {
        {"", {"provide a", "provide e", "restoreFinished"}},
        {R"(, "restore": "cancelled")", {"restoreCancelled"}},
        {R"(, "restore": "failed", "restore_error": "Try later")", {"restoreFailed Try later"}},
        {R"(, "restore": "failed")", {"restoreFailed Unknown error"}},
    };
    useProducts("{" + products + "}");
    {
        Recorder buyer;
        InAppPurchase* p = front(&buyer);
        // a is bought twice, so the record holds three entries.
        for (const char* id : {"a", "e", "a"}) p->purchase(S(id));
        LNative::MainQueue::drain();
        ASSERT_EQ(LStore::LocalStore::recordedPurchases(), (std::vector<std::string>{"a", "e", "a"}));
        p->delegate = nullptr;
    }
    // A successful restore provides each recorded product once, in first-purchase order, then
    // finishes. A cancelled or failed restore provides nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restore);
        useProducts("{" + products + c.restore + "}");
        Recorder r;
        InAppPurchase* p = front(&r);
        p->restorePurchases();
        EXPECT_TRUE(r.events.empty());
        LNative::MainQueue::drain();
        EXPECT_EQ(r.events, c.events);
        // The restore leaves no open transactions in any case.
        EXPECT_TRUE(LStore::LocalStore::unfinishedTransactions().empty());
        p->delegate = nullptr;
    }
    // The restores above appear in the store layer's journal as a restore line.
    EXPECT_TRUE(journalHas("restore"));
}

TEST_F(InAppPurchaseTest, AnswersForAFrontThatIsGoneWaitForTheNextOne) {
    useProducts(R"({"products": [{"id": "a"}]})");
    Recorder first;
    // Built with LAlloc and init rather than create, and released by hand below before any answer
    // is delivered.
    InAppPurchase* p = LAlloc<InAppPurchase>();
    ASSERT_NE(p->init(), nullptr);
    p->delegate = &first;
    p->requestProductsData(ids({"a"}));
    p->purchase(S("a"));
    p->release();  // the front and its observer are gone before the answers
    LNative::MainQueue::drain();
    // Neither the product answer nor the purchase reaches the first Recorder.
    EXPECT_TRUE(first.events.empty());
    // The purchase was never finished: the next front is told again.
    ASSERT_EQ(LStore::LocalStore::unfinishedTransactions().size(), 1u);
    Recorder second;
    // Making a new front is all that is needed: the open purchase is delivered to it on the next
    // drain.
    front(&second);
    LNative::MainQueue::drain();
    EXPECT_EQ(second.events, std::vector<std::string>{"provide a"});
    // Delivering the purchase to the second front finishes it.
    EXPECT_TRUE(LStore::LocalStore::unfinishedTransactions().empty());
}

TEST_F(InAppPurchaseTest, RoublePriceIsSpelledOutUnlessTheLocaleIsRussian) {
    const std::string data = lftest::makeTempDir("store-prefs");
    // Preferences are stored under this folder, away from the harness's data folder.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    Preferences* prefs = Preferences::alloc();
    prefs->init();
    struct Case {
        const char* locale;
        const char* price;
        const char* shown;
    } cases[] = {
        {"en", "75,00 руб.", "75,00 rub"},
        {"ru", "75,00 руб.", "75,00 руб."},
        {"en", "$0.99", "$0.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.price);
        // The locale in the preferences decides the rewrite: in English "руб." becomes "rub", in
        // Russian it stays, and other prices are untouched.
        prefs->setStringForKey(S(c.locale), PREFS_LOCALE, false);
        ProductData* d = ProductData::create();
        d->setPrice(S(c.price));
        EXPECT_EQ(str(d->getPrice()), c.shown);
        // The rewritten text is kept.
        prefs->setStringForKey(S("ru"), PREFS_LOCALE, false);
        EXPECT_EQ(str(d->getPrice()), c.shown);
    }
    prefs->release();
}

TEST_F(InAppPurchaseTest, PriceFormattingFollowsTheLocale) {
    // formatCurrency rounds to the currency's decimals and places the symbol as the locale does.
    // formatDecimal keeps up to three fraction digits and drops trailing zeros: 2.0004 gives "2",
    // and 1234567.891 keeps .891.
    struct Case {
        double value;
        const char* locale;
        const char* symbol;
        const char* code;
        const char* currency;
        const char* decimal;
    } cases[] = {
        {0.99, "en_US", "$", "USD", "$0.99", "0.99"},
        {1234567.891, "en_US", "$", "USD", "$1,234,567.89", "1,234,567.891"},
        {1234.5, "de_DE", "€", "EUR", "1.234,50 €", "1.234,5"},
        {1234.5, "ru_RU", "руб.", "RUB", "1\u00a0234,50 руб.", "1\u00a0234,5"},
        {120, "ja_JP", "¥", "JPY", "¥120", "120"},
        {2.0004, "en_GB", "£", "GBP", "£2.00", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        // Russian grouping uses a no-break space, as in "1 234,50 руб.", and the yen shows no
        // fraction: 120 gives "¥120".
        LStore::PriceLocale locale{c.locale, c.symbol, c.code};
        EXPECT_EQ(LStore::formatCurrency(c.value, locale), c.currency);
        EXPECT_EQ(LStore::formatDecimal(c.value, locale), c.decimal);
    }
}

}  // namespace
