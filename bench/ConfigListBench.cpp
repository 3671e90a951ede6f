// The main thread's share of a configuration list answer of 20,000 choices
// (within the size cap; only the last carries weight, so the weighted
// choice walks the whole list), two ways, each iteration on a freshly
// parsed list (the parse is not timed):
//   walk_and_free: the choice made by walking the parsed list, then the
//                  tree freed (what the main thread did when the worker
//                  only parsed);
//   take_choice:   the list reduced where it was received (not timed), the
//                  main thread only takes the reduced answer and draws.
// Run with --benchmark_enable_random_interleaving=true and repetitions
// to see the two side by side. Ten iterations each: the untimed parse of
// every iteration would make an open count run for very long.
#include <benchmark/benchmark.h>

#include <string>

#include "classes/helpers/ConfigManager.h"
#include "math/LRandom.h"
#include "ios/XMLDocument.h"

namespace {

std::string largeList() {
    auto entry = [](const std::string& name, int freq) {
        return "<c><freq>" + std::to_string(freq) + "</freq><name>" + name + "</name></c>";
    };
    std::string configs;
    for (int i = 0; i < 19999; ++i) configs += entry("c" + std::to_string(i), 0);
    configs += entry("large", 100);
    return "<response><revision>21</revision><configs>" + configs + "</configs></response>";
}

XMLDocument* parse(const std::string& text) {
    XMLDocument* doc = new XMLDocument;
    if (!doc->init() || !doc->parseBytes(text.data(), text.size())) std::abort();
    return doc;
}

void BM_ConfigList_walk_and_free(benchmark::State& state) {
    const std::string text = largeList();
    LRandom::seed(1);
    for (auto _ : state) {
        state.PauseTiming();
        XMLDocument* doc = parse(text);
        XMLNode* configs = doc->root()->findChildWithTagNameRecursively(LString::createWithUtf8("configs"), false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ConfigManager::getRandomConfigName(configs));
        doc->release();
        LAutoReleasePool::instance()->performAutorelease();
    }
}

void BM_ConfigList_take_choice(benchmark::State& state) {
    const std::string text = largeList();
    LRandom::seed(1);
    for (auto _ : state) {
        state.PauseTiming();
        XMLDocument* doc = parse(text);
        ConfigManager::ListAnswer reduced = ConfigManager::readList(doc->root());
        doc->release();
        LAutoReleasePool::instance()->performAutorelease();
        state.ResumeTiming();
        // The main thread: take the answer over and draw.
        ConfigManager::ListAnswer taken = std::move(reduced);
        const auto& chosen = taken.nameForDraw[size_t(LRandom::uniformInt(0, ConfigManager::kDraws - 1))];
        benchmark::DoNotOptimize(chosen ? LString::createFromStdString(*chosen) : nullptr);
        LAutoReleasePool::instance()->performAutorelease();
    }
}

}  // namespace

BENCHMARK(BM_ConfigList_walk_and_free)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ConfigList_take_choice)->Unit(benchmark::kMicrosecond)->Iterations(10);
BENCHMARK_MAIN();
