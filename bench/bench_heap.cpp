// Heap and collector timings: allocation of objects and array bodies, a full collection of a
// live graph beside the Boehm-Demers-Weiser collector on a graph of the same shape (when that
// library is built in), the collection pause against the size of a mixed live heap, and the
// conservative scan of a stack-sized region.

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <benchmark/benchmark.h>
#if QM_HAVE_BDWGC
#include <gc.h>
#endif

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Two reference fields and an int: a list node, a tree node or an array's leaf. Its class id is
// one that no class of the program binds (the game's classes are linked in too): a second
// binding of the same id would give the collector the other class's reference map.
class BenchNode final : public Object {
public:
    static constexpr int32_t kClassId = 122;
    static void listRefs(tolv::RefList& refs) { refs.add<BenchNode>(&BenchNode::left, &BenchNode::right); }

    Object* left;
    Object* right;
    int32_t payload;
};

#if QM_HAVE_BDWGC
// The same shapes for the Boehm collector, byte for byte: a 16-byte header, then the fields.
struct GcNode {
    void* header[2];
    GcNode* left;
    GcNode* right;
    int32_t payload;
};
static_assert(sizeof(GcNode) == sizeof(BenchNode));

struct GcArray {
    void* header[2];
    int32_t length;
    void** data;
};
static_assert(sizeof(GcArray) == sizeof(ObjectArray));
#endif

}

TOLV_REGISTER_CLASS(BenchNode, BenchNode::kClassId);

namespace {

tolv::Static<Object*> s_root;
#if QM_HAVE_BDWGC
// In the program's data, so the Boehm collector sees it as a root.
void* volatile g_gcRoot = nullptr;
#endif

enum Shape { List, Tree, Arrays };
constexpr int32_t kArrayWidth = 64;

const char* shapeName(Shape shape)
{
    switch (shape) {
    case List:
        return "list";
    case Tree:
        return "tree";
    default:
        return "arrays";
    }
}

tolv::Runtime* createRuntime()
{
    tolv::RuntimeConfig config;
    config.objectsHeapSize = 64 << 20;
    config.movableHeapSize = 32 << 20;
    config.torture = false;
    return tolv::Runtime::create(config);
}

// The runtime traces BenchNode with BenchNode's own map: its size and its two references.
bool nodeClassIsOurs()
{
    const Class* record = StaticClass::classById(BenchNode::kClassId);
    return record && record->instanceSize() == sizeof(BenchNode) && record->refCount() == 2;
}

// --- Our graph ---

Object* buildList(int32_t n)
{
    BenchNode* head = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        BenchNode* node = tolv::allocObject<BenchNode>();
        node->left = head;
        node->payload = i;
        head = node;
    }
    return head;
}

Object* buildTree(int32_t n)
{
    if (n <= 0)
        return nullptr;
    BenchNode* node = tolv::allocObject<BenchNode>();
    int32_t rest = n - 1;
    node->left = buildTree(rest / 2);
    node->right = buildTree(rest - rest / 2);
    return node;
}

// An outer array of inner arrays, each holding leaves: about n objects in all.
Object* buildArrays(int32_t n)
{
    int32_t inners = n / kArrayWidth;
    ObjectArray* outer = ObjectArray::create(inners);
    for (int32_t i = 0; i < inners; ++i) {
        ObjectArray* inner = ObjectArray::create(kArrayWidth - 1);
        outer->set(i, inner);
        for (int32_t k = 0; k < kArrayWidth - 1; ++k)
            inner->set(k, tolv::allocObject<BenchNode>());
    }
    return outer;
}

Object* buildOurs(Shape shape, int32_t n)
{
    switch (shape) {
    case List:
        return buildList(n);
    case Tree:
        return buildTree(n);
    default:
        return buildArrays(n);
    }
}

#if QM_HAVE_BDWGC
// --- The Boehm graph ---

GcNode* gcNode()
{
    return static_cast<GcNode*>(GC_MALLOC(sizeof(GcNode)));
}

void* gcBuildList(int32_t n)
{
    GcNode* head = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        GcNode* node = gcNode();
        node->left = head;
        node->payload = i;
        head = node;
    }
    return head;
}

GcNode* gcBuildTree(int32_t n)
{
    if (n <= 0)
        return nullptr;
    GcNode* node = gcNode();
    int32_t rest = n - 1;
    node->left = gcBuildTree(rest / 2);
    node->right = gcBuildTree(rest - rest / 2);
    return node;
}

GcArray* gcArray(int32_t length)
{
    auto* array = static_cast<GcArray*>(GC_MALLOC(sizeof(GcArray)));
    array->length = length;
    array->data = static_cast<void**>(GC_MALLOC(static_cast<size_t>(length) * sizeof(void*)));
    return array;
}

void* gcBuildArrays(int32_t n)
{
    int32_t inners = n / kArrayWidth;
    GcArray* outer = gcArray(inners);
    for (int32_t i = 0; i < inners; ++i) {
        GcArray* inner = gcArray(kArrayWidth - 1);
        outer->data[i] = inner;
        for (int32_t k = 0; k < kArrayWidth - 1; ++k)
            inner->data[k] = gcNode();
    }
    return outer;
}

void* buildBoehm(Shape shape, int32_t n)
{
    switch (shape) {
    case List:
        return gcBuildList(n);
    case Tree:
        return gcBuildTree(n);
    default:
        return gcBuildArrays(n);
    }
}
#endif

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// --- Allocation ---

constexpr int32_t kBatch = 10000;

// Collects everything left from a batch, outside the timing.
void dropBatch(benchmark::State& state, tolv::Runtime& runtime)
{
    state.PauseTiming();
    runtime.objects().gc(ObjectManager::kFlagForce);
    state.ResumeTiming();
}

void BM_AllocSmallObject(benchmark::State& state)
{
    tolv::Runtime* runtime = createRuntime();
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(tolv::allocObject<BenchNode>());
        dropBatch(state, *runtime);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    runtime->close();
}
BENCHMARK(BM_AllocSmallObject)->Unit(benchmark::kMicrosecond);

void BM_AllocIntArray16(benchmark::State& state)
{
    tolv::Runtime* runtime = createRuntime();
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(IntArray::create(16));
        dropBatch(state, *runtime);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_array"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    runtime->close();
}
BENCHMARK(BM_AllocIntArray16)->Unit(benchmark::kMicrosecond);

// --- A full collection of a live graph, ours and Boehm's in the same loop ---

void BM_CollectLiveGraph(benchmark::State& state)
{
    auto shape = static_cast<Shape>(state.range(0));
    auto n = static_cast<int32_t>(state.range(1));
    tolv::Runtime* runtime = createRuntime();
    s_root = buildOurs(shape, n);
#if QM_HAVE_BDWGC
    g_gcRoot = buildBoehm(shape, n);
    GC_gcollect();
#endif
    ObjectManager& objects = runtime->objects();
    objects.gc(ObjectManager::kFlagForce);
    size_t live = objects.objectCount();

    double ours = 0;
    [[maybe_unused]] double boehm = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        objects.gc(ObjectManager::kFlagForce);
        ours += microsecondsSince(start);
#if QM_HAVE_BDWGC
        start = std::chrono::steady_clock::now();
        GC_gcollect();
        boehm += microsecondsSince(start);
#endif
    }
    if (objects.objectCount() != live)
        state.SkipWithError("the live graph lost objects");
    auto iterations = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(live);
    state.counters["ours_us"] = ours / iterations;
#if QM_HAVE_BDWGC
    state.counters["boehm_us"] = boehm / iterations;
    state.counters["ratio"] = boehm > 0 ? ours / boehm : 0;
#endif
    state.SetLabel(shapeName(shape));

    s_root = nullptr;
#if QM_HAVE_BDWGC
    g_gcRoot = nullptr;
    GC_gcollect();
#endif
    runtime->close();
}
BENCHMARK(BM_CollectLiveGraph)
    ->ArgsProduct({ { List, Tree, Arrays }, { 10000, 100000 } })
    ->Unit(benchmark::kMicrosecond);

// --- The pause of a full collection against the live heap ---

// One group of a mixed live heap, as the game's data looks: an ObjectArray of 16 slots holding
// eight nodes, four IntArrays, two ByteArrays and two Strings; each node refers to a String and
// to the previous group, so the groups form one chain from the root.
Object* buildMixGroup(Object* previous, int32_t serial)
{
    ObjectArray* group = ObjectArray::create(16);
    s_root = group; // keeps the group while its members are made
    for (int32_t k = 0; k < 8; ++k) {
        BenchNode* node = tolv::allocObject<BenchNode>();
        group->set(k, node);
        node->left = tolv::newString(u"sprite-frame-name");
        node->right = previous;
        node->payload = serial + k;
    }
    for (int32_t k = 8; k < 12; ++k)
        group->set(k, IntArray::create(24));
    for (int32_t k = 12; k < 14; ++k)
        group->set(k, ByteArray::create(200));
    for (int32_t k = 14; k < 16; ++k)
        group->set(k, tolv::newString(u"a line of menu text"));
    return group;
}

// Bytes in use in both heaps: objects with their headers, and the bodies of arrays and texts.
size_t liveBytes(tolv::Runtime& runtime)
{
    return runtime.objectsHeap().heapUsed() + runtime.movableHeap().heapUsed();
}

void BM_PauseVsLiveHeap(benchmark::State& state)
{
    auto target = static_cast<size_t>(state.range(0)) << 10;
    tolv::Runtime* runtime = createRuntime();
    ObjectManager& objects = runtime->objects();
    objects.gc(ObjectManager::kFlagForce);
    size_t empty = liveBytes(*runtime);
    Object* head = nullptr;
    for (int32_t serial = 0; liveBytes(*runtime) - empty < target; serial += 8)
        head = buildMixGroup(head, serial);
    s_root = head;
    objects.gc(ObjectManager::kFlagForce);
    size_t live = objects.objectCount();
    size_t bytes = liveBytes(*runtime) - empty;

    double pause = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        objects.gc(ObjectManager::kFlagForce);
        pause += microsecondsSince(start);
    }
    if (objects.objectCount() != live)
        state.SkipWithError("the live heap lost objects");
    auto iterations = static_cast<double>(state.iterations());
    state.counters["live_kib"] = static_cast<double>(bytes) / 1024;
    state.counters["objects"] = static_cast<double>(live);
    state.counters["pause_us"] = pause / iterations;
    state.counters["us_per_mib"] = pause / iterations / (static_cast<double>(bytes) / (1 << 20));
    s_root = nullptr;
    runtime->close();
}
BENCHMARK(BM_PauseVsLiveHeap)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// --- The conservative scan of 1 MB with 20,000 registered objects ---

void BM_ScanMegabyte(benchmark::State& state)
{
    constexpr int32_t kObjects = 20000;
    constexpr size_t kWords = (1 << 20) / sizeof(uint64_t);
    tolv::Runtime* runtime = createRuntime();
    // Nothing collects in this benchmark, so a plain vector may hold the objects.
    std::vector<BenchNode*> nodes;
    nodes.reserve(kObjects);
    for (int32_t i = 0; i < kObjects; ++i)
        nodes.push_back(tolv::allocObject<BenchNode>());

    // One word in eight points at an object (a quarter of those into its middle); the rest are
    // junk: small numbers, random bits, and words inside the arena that are no object.
    MemoryManager& heap = runtime->objectsHeap();
    auto arenaStart = reinterpret_cast<uintptr_t>(heap.arena());
    std::mt19937_64 random(12345);
    std::vector<uint64_t> region(kWords);
    for (uint64_t& word : region) {
        switch (random() % 16) {
        case 0:
        case 1: {
            auto object = reinterpret_cast<uintptr_t>(nodes[random() % kObjects]);
            word = random() % 4 == 0 ? object + 8 * (1 + random() % 4) : object;
            break;
        }
        case 2:
            word = arenaStart + heap.heapSize() - 8 * (1 + random() % 1000);
            break;
        case 3:
        case 4:
        case 5:
            word = random();
            break;
        default:
            word = random() % 100000;
            break;
        }
    }

    ObjectManager& objects = runtime->objects();
    auto from = reinterpret_cast<uintptr_t>(region.data());
    auto to = from + region.size() * sizeof(uint64_t);
    for (auto _ : state) {
        state.PauseTiming();
        for (BenchNode* node : nodes)
            node->gcMark &= 0xF0;
        state.ResumeTiming();
        objects.scanStack(from, to);
    }
    int32_t marked = 0;
    for (BenchNode* node : nodes)
        marked += node->isMarked() ? 1 : 0;
    state.counters["marked"] = marked;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(to - from));
    nodes.clear();
    runtime->close();
}
BENCHMARK(BM_ScanMegabyte)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
#if QM_HAVE_BDWGC
    GC_INIT();
#endif
    // Runtime start-up lines would break up the table.
    tolv::setLogSink([](const std::string&) { });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    tolv::Runtime* runtime = createRuntime();
    const bool ours = runtime && nodeClassIsOurs();
    if (runtime)
        runtime->close();
    if (!ours) {
        std::fprintf(stderr, "bench_heap: class id %d is bound to another class than BenchNode\n", BenchNode::kClassId);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
