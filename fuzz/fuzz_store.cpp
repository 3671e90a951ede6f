// The local store reads its products file and the recorded purchases from
// files: whatever they hold, a products request, a purchase and a restore
// must answer without faulting, and a purchases file that does not read
// must be left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "native/MainQueue.h"
#include "net/linux/LocalStore.h"

namespace {
std::string gProducts;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gProducts = fuzzsupport::privateFolders("store") + "/products.json";
    setenv("LF_STORE_PRODUCTS", gProducts.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using LStore::LocalStore;
    LocalStore::resetForTesting();
    // The input is the products file and, as a second reading, the
    // purchases file beside a products file that names "a".
    fuzzsupport::writeInput(gProducts, data, size);
    (void)LocalStore::startProductsRequest({"a", "b"}, {});
    LocalStore::addPayment("a");
    LocalStore::restoreCompletedTransactions();
    LNative::MainQueue::drain();

    const std::string products = R"({"products": [{"id": "a"}]})";
    fuzzsupport::writeInput(gProducts, reinterpret_cast<const uint8_t*>(products.data()), products.size());
    const std::string purchases = LocalStore::purchasesFile();
    fuzzsupport::writeInput(purchases, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    LocalStore::addPayment("a");
    LocalStore::restoreCompletedTransactions();
    LNative::MainQueue::drain();
    const std::string after = readAll(purchases);
    // Either the record was added (the file read) or the file is untouched.
    fuzzsupport::check(after == before || after.find("\"a\"") != std::string::npos);
    for (uint64_t id : LocalStore::unfinishedTransactions()) LocalStore::finishTransaction(id);
    return 0;
}
