/*
 * Moves test records between disk and memory. Writing serialises a Record and hands the bytes to
 * the native file manager. Reading loads the bytes and accepts them only when a Player built over
 * them reports the record playable.
 */
#include "autotest/RecordFile.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "autotest/TestManager.h"
#include "native/FileManager.h"

namespace LF::Autotest {

bool writeRecordFile(const Record& record, const std::string& path) {
    std::string bytes;
    if (!record.serialize(&bytes)) return false;
    return LNative::FileManager::writeBytes(path, bytes.data(), bytes.size());
}

bool readRecordFile(const std::string& path, std::string* source, std::string* error) {
    auto refuse = [&](std::string why) {
        if (source) source->clear();
        if (error) *error = std::move(why);
        return false;
    };
    if (!source) return refuse("no place for the record");
    source->clear();
    std::vector<uint8_t> bytes;
    if (!LNative::FileManager::readBytes(path, bytes, Record::kMaxRecordBytes))
        return refuse("cannot read " + path + " (missing, not a file or over " +
                      std::to_string(Record::kMaxRecordBytes) + " bytes)");
    std::string text(bytes.begin(), bytes.end());
    // The Player parses the text and checks every control, so a file that parses but holds, say, a
    // negative frame step is refused here rather than partway through a test.
    Player check(std::make_unique<Record>(text));
    if (!check.isPlayable()) return refuse(path + ": " + check.error());
    *source = std::move(text);
    if (error) error->clear();
    return true;
}

}  // namespace LF::Autotest
