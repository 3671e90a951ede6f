/*
 * Formats store prices for a locale and turns local-store callbacks into calls on the purchase
 * front's delegate. The constructor registers the observer with LocalStore, and requestProducts
 * keeps each started request id in requests_. productsReceived and productsRequestFailed drop that
 * id again, and the destructor cancels whatever ids remain. Transaction updates call the delegate
 * first and then finishTransaction for purchased, restored and failed transactions. Each callback
 * holds the front with LRetainScope while the delegate runs.
 */
#include "net/linux/PurchaseObserver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace LStore {
namespace {

// The decimal mark, the thousands mark and whether the currency symbol goes before the number.
struct Marks {
    const char* decimal;
    const char* group;
    bool symbolFirst;
};

// Only the language part counts: the text before the first '_' or '-', lowercased. For example
// "pt_BR" gives "pt", so a comma decimal and dot grouping with the symbol after. Any language in
// neither list gets ".", "," with the symbol first.
Marks marksFor(const PriceLocale& locale) {
    std::string lang;
    for (char c : locale.identifier) {
        if (c == '_' || c == '-') break;
        lang.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    static const char* const kCommaSpace[] = {"ru", "uk", "fr", "pl", "cs", "sv", "fi", "nb"};
    static const char* const kCommaDot[] = {"de", "nl", "it", "es", "pt", "da", "tr", "id"};
    for (const char* l : kCommaSpace)
        if (lang == l) return {",", "\u00a0", false};
    for (const char* l : kCommaDot)
        if (lang == l) return {",", ".", false};
    return {".", ",", true};
}

std::string formatNumber(double value, int minFraction, int maxFraction, const Marks& marks) {
    if (!std::isfinite(value)) return std::string();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", maxFraction, std::fabs(value));
    std::string digits(buf);
    std::string whole = digits, fraction;
    const size_t dot = digits.find('.');
    if (dot != std::string::npos) {
        whole = digits.substr(0, dot);
        fraction = digits.substr(dot + 1);
    }
    while (int(fraction.size()) > minFraction && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A mark goes before each digit that has a multiple of three digits after it. For
        // "1234567" (size 7) that is before i=1 (six left) and i=4 (three left).
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += marks.group;
        grouped.push_back(whole[i]);
    }
    // The minus is kept only when some printed digit is nonzero, so no "-0" appears. For example,
    // -0.0004 with up to three digits prints "0.000", the fraction trims to "", and the result is
    // "0".
    std::string out = (value < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos)) ? "-" : "";
    out += grouped;
    if (!fraction.empty()) out += marks.decimal + fraction;
    return out;
}

}  // namespace

std::string formatCurrency(double value, const PriceLocale& locale) {
    const Marks marks = marksFor(locale);
    const bool noCents = locale.currencyCode == "JPY" || locale.currencyCode == "KRW";
    const std::string number = formatNumber(value, noCents ? 0 : 2, noCents ? 0 : 2, marks);
    return marks.symbolFirst ? locale.currencySymbol + number : number + " " + locale.currencySymbol;
}

// Uses the locale's marks but ignores where its symbol goes; no symbol is added.
std::string formatDecimal(double value, const PriceLocale& locale) { return formatNumber(value, 0, 3, marksFor(locale)); }

// to_chars without a format writes the shortest text that reads back as the same double, whatever
// the C locale. An error gives an empty string.
std::string plainDecimal(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

}  // namespace LStore

namespace {
LString* U(const std::string& s) { return LString::createFromStdString(s); }
}  // namespace

PurchaseObserver::PurchaseObserver(InAppPurchase* front) : front_(front) { LStore::LocalStore::addObserver(this); }

PurchaseObserver::~PurchaseObserver() {
    LStore::LocalStore::removeObserver(this);
    // Requests still waiting for an answer are cancelled by the ids kept in requests_.
    for (uint64_t id : requests_) LStore::LocalStore::cancelProductsRequest(id);
}

void PurchaseObserver::requestProducts(const std::vector<std::string>& productIds) {
    // The id stays in requests_ until productsReceived or productsRequestFailed forgets it.
    requests_.push_back(LStore::LocalStore::startProductsRequest(productIds, this));
}

void PurchaseObserver::forgetRequest(uint64_t requestId) {
    // Removes every copy of the id; an unknown id changes nothing.
    requests_.erase(std::remove(requests_.begin(), requests_.end(), requestId), requests_.end());
}

void PurchaseObserver::updatedTransactions(const std::vector<LStore::Transaction>& transactions) {
    // A delegate may let the front go; it stays until this update is done.
    LRetainScope keep(front_);
    for (const LStore::Transaction& t : transactions) {
        // The delegate is read again for each transaction, because an earlier delegate call may
        // have replaced or cleared it.
        InAppPurchaseDelegate* delegate = front_->delegate;
        switch (t.state) {
            case LStore::TransactionState::Purchased:
                // A purchase is reported even with an empty product id, unlike a restore.
                if (delegate) delegate->provideContent(U(t.productId));
                LStore::LocalStore::finishTransaction(t.id);
                break;
            case LStore::TransactionState::Restored:
                if (delegate && !t.productId.empty()) delegate->provideContent(U(t.productId));
                LStore::LocalStore::finishTransaction(t.id);
                break;
            case LStore::TransactionState::Failed: {
                // The delegate always gets a product name, with a placeholder when the id is
                // empty.
                LString* product = U(t.productId.empty() ? std::string("Unknown product") : t.productId);
                if (delegate) {
                    // Only the payment-cancelled code counts as a cancel. Any other code, or no
                    // error at all, is reported as a failure with the error's text or a
                    // placeholder.
                    if (t.hasError && t.error.code == LStore::kErrorPaymentCancelled) {
                        delegate->transactionCancelled(product);
                    } else {
                        const bool described = t.hasError && !t.error.description.empty();
                        delegate->transactionFailed(product,
                                                    U(described ? t.error.description : "Unknown store error"));
                    }
                }
                LStore::LocalStore::finishTransaction(t.id);
                break;
            }
            // Any other state gets no delegate call and is not finished.
            default:
                break;
        }
    }
}

void PurchaseObserver::restoreFailed(const LStore::StoreError* error) {
    LRetainScope keep(front_);
    InAppPurchaseDelegate* delegate = front_->delegate;
    if (!delegate) return;
    // A null error goes to the failure branch with the placeholder text.
    if (error && error->code == LStore::kErrorPaymentCancelled) {
        delegate->cancelledRestoringPreviouslyPurchasedItems();
    } else {
        const bool described = error && !error->description.empty();
        delegate->failedRestoringPreviouslyPurchasedItemsWithError(U(described ? error->description : "Unknown error"));
    }
}

void PurchaseObserver::restoreFinished() {
    LRetainScope keep(front_);
    if (front_->delegate) front_->delegate->finishedRestoringPreviouslyPurchasedItems();
}

// The amount comes from an integer scanned out of the title, or from the fallback delegate, or 0.
// Only the "$" and the other listed symbol get currency style. Other symbols give the code, a
// space and the decimal form, for example "EUR" and 4.99 in "de_DE" give "EUR 4,99".
ProductData* PurchaseObserver::productData(const LStore::Product& p, IapDefaultParametersDelegate* fallbacks) {
    ProductData* d = ProductData::create();
    LString* id = U(p.identifier);
    d->setProductIdentifier(id);
    if (p.hasTitle)
        d->setAmount(U(p.title)->scanForIntValue());
    else
        d->setAmount(fallbacks ? fallbacks->getFallbackAmountForProductId(id) : 0);
    d->setDescription(U(p.hasDescription ? p.description : std::string()));
    d->setCurrencyCode(U(p.hasLocale ? p.locale.currencyCode : std::string()));
    d->setPriceAsNumber(p.hasPrice ? p.price : 0.0);
    // The price value stays locale-free, for example 4.99 gives "4.99", whatever the display
    // locale.
    d->setPriceValue(U(p.hasPrice ? LStore::plainDecimal(p.price) : std::string()));
    if (p.hasPrice && p.hasLocale) {
        const std::string& symbol = p.locale.currencySymbol;
        if (symbol == "$" || symbol == "руб.")
            d->setPrice(U(LStore::formatCurrency(p.price, p.locale)));
        else
            d->setPrice(U(p.locale.currencyCode + " " + LStore::formatDecimal(p.price, p.locale)));
    } else {
        // Without both a price and a locale, the displayed price comes from the fallback delegate,
        // or is empty.
        LString* fallback = fallbacks ? fallbacks->getFallbackPriceForProductId(id) : nullptr;
        d->setPrice(fallback ? fallback : U(std::string()));
    }
    return d;
}

void PurchaseObserver::productsReceived(uint64_t requestId, const std::vector<LStore::Product>& products) {
    // An empty answer counts as a failed request, so the front gets the failure callback.
    // productsRequestFailed also forgets the id.
    if (products.empty()) {
        LStore::StoreError error;
        error.description = "Cannot connect to iTunes Store";
        productsRequestFailed(requestId, &error);
        return;
    }
    forgetRequest(requestId);
    LRetainScope keep(front_);
    LArray<ProductData>* array = LArray<ProductData>::create();
    for (const LStore::Product& p : products) {
        // Products with no identifier are left out of the array.
        if (p.identifier.empty()) continue;
        array->addObject(productData(p, front_->defaultParametersDelegate));
    }
    // The list is stored on the front before the delegate hears of it, so the delegate sees it
    // there.
    front_->setProducts(array);
    if (front_->delegate) front_->delegate->didRecieveProductsResponse(array);
}

void PurchaseObserver::productsRequestFailed(uint64_t requestId, const LStore::StoreError* error) {
    forgetRequest(requestId);
    LRetainScope keep(front_);
    // A null error is passed on as an empty string.
    if (front_->delegate) front_->delegate->productRequestDidFailWithError(U(error ? error->description : std::string()));
}
