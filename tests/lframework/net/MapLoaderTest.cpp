// Map lists and map files read from the bundle's "maps/" folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ios/LObject.h"
#include "native/FileManager.h"
#include "net/MapLoader.h"
#include "support/TestDirs.h"

namespace {

LString* S(const std::string& s) { return LString::createFromStdString(s); }

std::vector<std::string> names(LArray<LString>* list) {
    std::vector<std::string> out;
    for (LString* s : *list) out.push_back(s ? s->asUtf8() : "<null>");
    return out;
}

struct XmlRecorder : XMLDomLoaderDelegate {
    std::vector<std::string> calls;
    void xmlLoaderFinished(XMLNode* root, LString* url, bool ok) override {
        calls.push_back((root && root->name ? root->name->asUtf8() : std::string("null")) + " " +
                        (url ? url->asUtf8() : std::string("<null>")) + (ok ? " ok" : " fail"));
    }
};

class MapLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bundle = lftest::makeTempDir("map-bundle");
        LNative::FileManager::makeFolders(bundle + "/maps");
        setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);
        lftest::writeFile(bundle + "/maps/sortedlist.xml",
                          "<packs>"
                          "<pack id=\"1\"><m short=\"a1\"/><m short=\"a2\" desktop=\"1\"/><m short=\"a3\" "
                          "desktop=\"0\"/></pack>"
                          "<pack id=\"2\"><m short=\"b1\"/></pack>"
                          "<pack id=\"100\"><m short=\"hidden\"/></pack>"
                          "</packs>");
        lftest::writeFile(bundle + "/maps/allmaps.xml", "<all><m short=\"a1\"/><m short=\"b1\"/><m/></all>");
        lftest::writeFile(bundle + "/maps/a1", "<map name=\"a1\"/>");
        lftest::writeFile(bundle + "/maps/a3", "<map name=\"a3\"/>");
        lftest::writeFile(bundle + "/maps/b1", "<map><broken></map>");
    }
    void TearDown() override {
        unsetenv("LF_BUNDLE_DIR");
        LAutoReleasePool::instance()->performAutorelease();
    }
};

TEST_F(MapLoaderTest, ListsComeFromTheSortedAndFullListFiles) {
    LMapLoader* loader = LMapLoader::create(S("wyv"), nullptr);
    EXPECT_EQ(loader->getProject()->asUtf8(), "wyv");
    EXPECT_EQ(names(loader->getMapListForPack(1)), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(names(loader->getMapListForPack(3)), std::vector<std::string>{});
    EXPECT_EQ(names(loader->getMapListForAllMaps()), (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(loader->getPacksCount(), 2);
    EXPECT_EQ(loader->getLevelsCount(1), 2);
    EXPECT_EQ(loader->getMapName(1, 1)->asUtf8(), "a3");
    EXPECT_EQ(loader->getMapName(1, 2), nullptr);
    EXPECT_EQ(loader->getMapName(1, -1), nullptr);
}

TEST_F(MapLoaderTest, LoadingReportsTheRootTheFileAndWhetherItParsed) {
    XmlRecorder r;
    LMapLoader* loader = LMapLoader::create(S("wyv"), &r);
    loader->reloadMap();           // nothing loaded yet: the file "none"
    loader->loadMap(S("missing"));
    loader->loadMap(1, 0);
    loader->loadNextMap();         // a3
    loader->loadNextMap();         // already the last level: nothing
    loader->reloadMap();
    loader->loadMap(S("b1"));      // does not parse
    EXPECT_EQ(r.calls, (std::vector<std::string>{"null none fail", "null missing fail", "map a1 ok", "map a3 ok",
                                                 "map a3 ok", "null b1 fail"}));
}

}  // namespace
