#include "resources/Renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/ActorBase.h"
#include "engine/CustomRenderer.h"
#include "engine/Game.h"
#include "engine/camera/Camera.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/widgets/SpriteActor.h"
#include "engine/widgets/Window.h"
#include "resources/Mesh.h"
#include "resources/StaticMesh.h"
#include "resources/TextureInstance.h"

namespace engine {

static_assert(Renderer::kMaxRunItems * StaticMesh::kBatchableVertices <= 65536,
              "a run's vertices take 16-bit indices");

namespace {

// One colour channel: clamped to [0, 1], NaN counting as 0.
float channel(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

Color<float> tint(const Color<float>& parent, const Color<float>& own) {
    return Color<float>(channel(parent.r * own.r), channel(parent.g * own.g),
                        channel(parent.b * own.b), channel(parent.a * own.a));
}

// A colour channel in [0, 1] as a byte, rounded to the nearest step.
uint8_t colourByte(float v) {
    return static_cast<uint8_t>(channel(v) * 255.0f + 0.5f);
}

void colourBytes(const Color<float>& c, uint8_t bytes[4]) {
    bytes[0] = colourByte(c.r);
    bytes[1] = colourByte(c.g);
    bytes[2] = colourByte(c.b);
    bytes[3] = colourByte(c.a);
}

// A sort key that is never NaN: NaN counts as +infinity.
float key(float v) {
    return std::isnan(v) ? std::numeric_limits<float>::infinity() : v;
}

const Texture* textureOf(const ActorBase& actor) {
    const auto* instance = kindCast<TextureInstance>(actor.getTexture());
    return instance ? instance->getTexture().get() : nullptr;
}

// The item of `actor` under (parent, colour), before any sprite scaling.
RenderItem makeItem(ActorBase* actor, Camera* camera, const Matrix4<float>& parent,
                    const Color<float>& colour) {
    return RenderItem{actor, parent * actor->getLocalToOwnerMx(), tint(colour, actor->color),
                      camera, textureOf(*actor)};
}

// A sprite's matrix scaled by its size, once its owned actors have built on
// the unscaled one.
void scaleSprite(RenderItem& item) {
    if (const auto* sprite = kindCast<SpriteActor>(item.actor))
        item.matrix =
            item.matrix * Matrix4<float>::createScale(sprite->size.x, sprite->size.y, 1.0f);
}

// Asks for the cache lines of an actor the walk reaches soon: the walk
// reads most of an actor's fields, and actors sit far apart. Its texture
// instance is asked for later, once the actor's lines have come.
void prefetchActor(const ActorBase* actor) {
    if (!actor) return;
    const char* p = reinterpret_cast<const char*>(actor);
    for (size_t offset = 0; offset < sizeof(SpriteActor); offset += 64)
        __builtin_prefetch(p + offset);
    __builtin_prefetch(p + sizeof(SpriteActor) - 1);
}

bool collected(const ActorBase* actor) {
    return actor && !actor->isDestroyed() && !actor->isHiddenRecursive();
}

// Bits of a key (never NaN) that order as the floats do; -0 and 0 alike.
uint32_t orderedBits(float v) {
    if (v == 0.0f) v = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

uint64_t address(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

enum class Order { Texture, Depth, Distance };

// The key of `item` in `order` as a record holds it.
uint32_t sortKey(const RenderItem& item, Order order) {
    const float* m = item.matrix.m;
    if (order == Order::Depth) return orderedBits(key(m[11]));
    if (order == Order::Distance) // far first
        return ~orderedBits(key(m[3] * m[3] + m[7] * m[7] + m[11] * m[11]));
    return 0;
}

// Whether `b`, of sort key `kb`, may come right after `a`, of key `ka`, in a
// sorted list: by key, then texture address (none first), then actor.
bool follows(const RenderItem& a, uint32_t ka, const RenderItem& b, uint32_t kb) {
    if (ka != kb) return ka < kb;
    if (a.texture != b.texture) return address(a.texture) < address(b.texture);
    return address(a.actor) < address(b.actor);
}

// Sets `order` to the identity over `count` items: each stays where it is.
void identityOrder(std::vector<uint32_t>& order, size_t count) {
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(i);
}

// Makes `v` hold at least `size` elements, growing by doubling.
template <class T>
void growFor(std::vector<T>& v, size_t size) {
    if (size > v.size()) v.resize(std::max(size, 2 * v.size()));
}

// Makes `v` hold at least `size` elements, room for `room` taken at once
// when it grows (exactly that much: not a doubling over it).
template <class T>
void growTo(std::vector<T>& v, size_t size, size_t room) {
    if (size <= v.size()) return;
    const size_t target = std::max(size, room);
    v.reserve(target);
    v.resize(target);
}

// Renderer::collect, calling `appended(which, list)` after each item is
// appended to a list (which: 0 opaque, 1 blended), its sprite scaling done.
template <class Appended>
void walk(bool depthOn, Camera* camera, ActorBase* actor, std::vector<RenderItem>& opaque,
          std::vector<RenderItem>& blended, const Matrix4<float>& parent,
          const Color<float>& parentColour, Appended appended) {
    if (!collected(actor)) return;
    // Each level holds its actor's item (the matrix its owned actors build
    // on) and the next slot of its owned list to visit.
    struct Level {
        RenderItem item;
        int next;
    };
    constexpr int kPrefetchDistance = 6;
    // Without depth every item goes to one list: room for an owner's
    // children (an item each when they are leaves) and the owner is made
    // once on the way down, so a flat scene's list grows in one step to its
    // size rather than by doubling, which copies it and leaves up to half of
    // it spare.
    auto makeRoom = [depthOn, &blended](const ActorBase* owner) {
        if (depthOn) return;
        const size_t need = blended.size() + static_cast<size_t>(owner->getNumOwned()) + 1;
        if (need > blended.capacity()) blended.reserve(std::max(need, 2 * blended.capacity()));
    };
    std::vector<Level> levels;
    levels.reserve(16);
    makeRoom(actor);
    levels.push_back({makeItem(actor, camera, parent, parentColour), 0});
    while (!levels.empty()) {
        Level& top = levels.back();
        ActorBase* owner = top.item.actor;
        if (top.next < owner->getNumOwned()) {
            prefetchActor(owner->getOwned(top.next + 2 * kPrefetchDistance));
            if (const ActorBase* soon = owner->getOwned(top.next + kPrefetchDistance))
                __builtin_prefetch(soon->getTexture());
            ActorBase* child = owner->getOwned(top.next++);
            if (!collected(child)) continue;
            if (child->getNumOwned() == 0) {
                // A leaf's walk ends where it starts: its item goes to its
                // list at once.
                const int which = depthOn && child->solid ? 0 : 1;
                std::vector<RenderItem>& list = which == 0 ? opaque : blended;
                list.push_back(makeItem(child, camera, top.item.matrix, top.item.colour));
                scaleSprite(list.back());
                appended(which, list);
                continue;
            }
            RenderItem item = makeItem(child, camera, top.item.matrix, top.item.colour);
            makeRoom(child);
            levels.push_back({item, 0}); // `top` is not used past this point
            continue;
        }
        const int which = depthOn && owner->solid ? 0 : 1;
        std::vector<RenderItem>& list = which == 0 ? opaque : blended;
        list.push_back(top.item);
        levels.pop_back(); // `top` is not used past this point
        scaleSprite(list.back());
        appended(which, list);
    }
}

} // namespace

Renderer::Renderer() = default;

void Renderer::render(Game* game) {
    if (game) render(*game);
}

void Renderer::render(Game& game) {
    m_cache.markStale();
    m_cache.setDepthTest(game.clear_depth_on);
    m_cache.setBlendFunction();
    clear(game);
    renderTree(game, game.getScene(), game.getSceneCamera());
    renderTree(game, game.getWindow(), game.getWindowCamera());
}

void Renderer::clear(const Game& game) {
    GLbitfield bits = 0;
    if (game.clear_color_on) {
        const Color<float>& c = game.clear_color;
        glClearColor(c.r, c.g, c.b, c.a);
        bits = GL_COLOR_BUFFER_BIT;
        if (game.clear_depth_on) bits |= GL_DEPTH_BUFFER_BIT;
    } else if (game.clear_depth_on) {
        bits = GL_DEPTH_BUFFER_BIT;
    }
    if (bits != 0) glClear(bits);
}

void Renderer::renderTree(const Game& game, ActorBase* root, Camera* camera) {
    const bool depthOn = game.clear_depth_on;
    if (!root || !camera) return;
    m_cache.setViewport(camera->viewport_offset.x, camera->viewport_offset.y,
                        camera->viewport_size.x, camera->viewport_size.y);
    glMatrixMode(GL_PROJECTION);
    glLoadTransposeMatrixf(camera->getProjectionMx().m);

    m_opaque.clear();
    m_blended.clear();
    const Matrix4<float> view = viewMatrix(*root, *camera);
    const Color<float> white(1.0f, 1.0f, 1.0f, 1.0f);
    // With batching, each list's runs are built while the tree is walked,
    // while each actor is fresh in the cache, on the guess that the list
    // comes out of the walk in order, as a scene that keeps its tree order
    // and depths does frame after frame. A list that proves out of order,
    // or a pass with a custom renderer (which may change anything between
    // the walk and its turn to draw), drops its runs and is sorted and
    // drawn item by item as usual.
    bool built[2] = {false, false};
    SortHint& hint = hintFor(root);
    if (m_batching) {
        m_customSeen = false;
        m_speculationOrder[0] = static_cast<int>(Order::Texture);
        m_speculationOrder[1] =
            static_cast<int>(isKindOf<OrthographicCamera>(camera) ? Order::Depth : Order::Distance);
        // The guess is the order the pass drew in last time, or the list
        // as collected when there is none.
        const std::vector<uint32_t>* guesses[2] = {&hint.opaque, &hint.blended};
        for (int which = 0; which < 2; ++which) {
            Speculation& speculation = m_speculation[which];
            speculation.inOrder = true;
            speculation.lastMesh.forget();
            const std::vector<uint32_t>* guess = guesses[which];
            speculation.guess = guess->empty() ? nullptr : guess;
            if (speculation.guess) {
                growTo(speculation.slots, guess->size(), 0);
                growTo(speculation.vertices, guess->size() * kSlotVertices, 0);
                speculation.slotOf.resize(guess->size());
                for (size_t i = 0; i < guess->size(); ++i)
                    speculation.slotOf[(*guess)[i]] = static_cast<uint32_t>(i);
            }
        }
        walk(depthOn, camera, root, m_opaque, m_blended, view, white,
             [this](int which, const std::vector<RenderItem>& list) { speculate(which, list); });
        for (int which = 0; which < 2; ++which) {
            const Speculation& speculation = m_speculation[which];
            const size_t count = which == 0 ? m_opaque.size() : m_blended.size();
            built[which] = speculation.inOrder && !m_customSeen &&
                           (!speculation.guess || speculation.guess->size() == count);
        }
        // A list as collected is its own order from now on.
        if (depthOn && built[0] && !m_speculation[0].guess)
            identityOrder(hint.opaque, m_opaque.size());
        if (built[1] && !m_speculation[1].guess) identityOrder(hint.blended, m_blended.size());
    } else {
        collect(depthOn, camera, root, m_opaque, m_blended, view, white);
    }
    orderItems(depthOn, camera, m_opaque, m_blended, &hint, m_opaqueOrder, m_blendedOrder, built);

    auto draw = [this, &built](int which) {
        std::vector<RenderItem>& list = which == 0 ? m_opaque : m_blended;
        if (built[which]) {
            ++m_drawCounts.listsBuiltWhileCollecting;
            drawSlots(list, m_speculation[which], list.size());
        } else {
            drawList(list, which == 0 ? m_opaqueOrder : m_blendedOrder);
        }
    };
    if (depthOn) {
        m_cache.setDepthMask(true);
        m_cache.setBlending(false);
        draw(0);
        m_cache.setBlending(true);
        m_cache.setDepthMask(false);
        draw(1);
        m_cache.setDepthMask(true);
    } else {
        m_cache.setBlending(true);
        draw(1);
    }
    // The items point at actors the purge may delete after this frame.
    m_opaque.clear();
    m_blended.clear();
}

Renderer::SortHint& Renderer::hintFor(const ActorBase* root) {
    for (SortHint& hint : m_sortHints)
        if (hint.root == root) return hint;
    // The pass used longest ago makes way.
    std::swap(m_sortHints[0], m_sortHints[1]);
    SortHint& hint = m_sortHints[1];
    hint.root = root;
    hint.opaque.clear();
    hint.blended.clear();
    return hint;
}

void Renderer::drawList(const std::vector<RenderItem>& list, const std::vector<uint32_t>& order) {
    // The items' actors and texture instances sit wherever they were made:
    // ask for those a few items ahead. Both vectors are read afresh at each
    // step, and a slot past the list's end is skipped: a custom renderer may
    // have changed them.
    constexpr size_t kPrefetchDistance = 4;
    auto itemAt = [&list, &order](size_t i) -> const RenderItem* {
        if (i >= order.size() || order[i] >= list.size()) return nullptr;
        return &list[order[i]];
    };
    m_runs.lastMesh.forget();
    for (size_t i = 0; i < order.size(); ++i) {
        if (const RenderItem* later = itemAt(i + 2 * kPrefetchDistance)) {
            __builtin_prefetch(later);
            prefetchActor(later->actor);
        }
        if (const RenderItem* soon = itemAt(i + kPrefetchDistance))
            if (soon->actor) __builtin_prefetch(soon->actor->getTexture());
        const RenderItem* item = itemAt(i);
        if (!item) continue;
        if (m_batching && addToRun(*item)) continue;
        drawRun();
        const ActorBase* actor = item->actor;
        if (actor && actor->custom_renderer) {
            const RenderItem copy = *item;
            drawItem(copy);
            m_runs.lastMesh.forget();
        } else {
            drawItem(*item);
        }
    }
    drawRun();
}

namespace {

// The vertices of `data` through the affine matrix `m`, with `colour`.
template <class Vertex>
void transformVertices(const StaticMeshData& data, const float* m, const uint8_t colour[4],
                       Vertex* out) {
    for (const StaticMeshVertex& v : data.vertices) {
        const float x = v.position.x, y = v.position.y, z = v.position.z;
        out->position[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        out->position[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        out->position[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
        out->texCoords[0] = v.texCoords.x;
        out->texCoords[1] = v.texCoords.y;
        std::memcpy(out->colour, colour, 4);
        ++out;
    }
}

// The indices of `data` from `base` on, at `out`.
void rebasedIndices(const StaticMeshData& data, size_t base, uint16_t* out) {
    for (uint16_t index : data.indices)
        *out++ = static_cast<uint16_t>(base + index);
}

// Whether an item of this matrix can be in a run: only w = 1 survives the
// array's three coordinates (NaN never equals).
bool affine(const float* m) {
    return m[12] == 0.0f && m[13] == 0.0f && m[14] == 0.0f && m[15] == 1.0f;
}

} // namespace

const StaticMeshData* Renderer::LastMesh::dataOf(const ActorMesh* shown) {
    if (shown != mesh) {
        const auto* staticMesh = kindCast<StaticMesh>(shown);
        mesh = shown;
        data = staticMesh ? staticMesh->batchData() : nullptr;
    }
    return data;
}

bool Renderer::addToRun(const RenderItem& item) {
    const ActorBase* actor = item.actor;
    if (!actor || actor->custom_renderer) return false;
    if (actor->isHidden()) return true;
    Runs& runs = m_runs;
    const StaticMeshData* data = runs.lastMesh.dataOf(actor->getMesh().get());
    if (!data) return false;
    const float* m = item.matrix.m;
    if (!affine(m)) return false;
    if (!(item.colour.a > 0.0f)) return true;
    const auto* texture = kindCast<TextureInstance>(actor->getTexture());
    const Color<float>& c = item.colour;
    Run& run = runs.open;
    if (run.items > 0 && texture != run.texture) {
        // Instances of one texture with the same modes bind alike: the
        // run's binding is worked out once, each item's once.
        if (!(GLStateCache::bindingOf(texture) == run.binding)) drawRun();
    }
    if (run.items == 0) {
        run.colour = c;
        run.oneColour = true;
        run.binding = GLStateCache::bindingOf(texture);
    } else if (run.oneColour && c != run.colour) {
        // From here on the vertices' colours are read: those of the run so
        // far are its one colour.
        run.oneColour = false;
        uint8_t bytes[4];
        colourBytes(run.colour, bytes);
        for (size_t v = 0; v < run.vertexCount; ++v)
            std::memcpy(runs.vertices[v].colour, bytes, sizeof bytes);
    }
    run.texture = texture;
    ++run.items;

    const size_t base = run.vertexCount;
    growFor(runs.vertices, base + data->vertices.size());
    growFor(runs.indices, run.indexCount + data->indices.size());
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!run.oneColour) colourBytes(c, bytes);
    transformVertices(*data, m, bytes, runs.vertices.data() + base);
    run.vertexCount = base + data->vertices.size();
    rebasedIndices(*data, base, runs.indices.data() + run.indexCount);
    run.indexCount += data->indices.size();
    if (run.items == kMaxRunItems) drawRun();
    return true;
}

void Renderer::drawRun() {
    drawRun(m_runs.open, m_runs.vertices.data(), m_runs.indices.data());
    m_runs.open = Run();
}

void Renderer::drawRun(const Run& run, const BatchVertex* vertices, const uint16_t* indices) {
    if (run.items == 0 || run.indexCount == 0) return;
    m_cache.setTexture(run.texture);
    m_cache.setBatchArrays(!run.oneColour);
    if (run.oneColour) m_cache.setColour(run.colour);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    constexpr GLsizei stride = sizeof(BatchVertex);
    glVertexPointer(3, GL_FLOAT, stride, vertices->position);
    if (!run.oneColour) glColorPointer(4, GL_UNSIGNED_BYTE, stride, vertices->colour);
    glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, stride, vertices->texCoords);
    glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(run.vertexCount - 1),
                        static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_SHORT, indices);
    if (!run.oneColour) m_cache.markColourStale();
    ++m_drawCounts.batchDraws;
    m_drawCounts.batchedItems += run.items;
}

void Renderer::drawSlots(const std::vector<RenderItem>& list, const Speculation& speculation,
                         size_t count) {
    // As addToRun and drawRun, over items whose vertices are made already:
    // a run covers consecutive slots, each kSlotVertices vertices of the
    // list's array, and only its indices are written here. Slots drawing
    // nothing are skipped by the indices; a run spans at most kMaxRunSlots
    // slots, so that its indices stay in 16 bits.
    static_assert(kMaxRunSlots * kSlotVertices <= 65536, "a run's indices are 16-bit");
    Run run;
    size_t first = 0;
    auto flush = [&] {
        drawRun(run, speculation.vertices.data() + first * kSlotVertices, m_runs.indices.data());
        run = Run();
    };
    for (size_t s = 0; s < count; ++s) {
        const Slot& slot = speculation.slots[s];
        if (slot.kind == Slot::Nothing) continue;
        if (slot.kind == Slot::Alone) {
            flush();
            if (slot.item < list.size()) drawItem(list[slot.item]);
            continue;
        }
        if (run.items > 0 && s - first >= kMaxRunSlots) flush();
        if (run.items > 0 && !(slot.binding == run.binding)) flush();
        if (run.items == 0) {
            first = s;
            run.colour = slot.colour;
            run.oneColour = true;
            run.binding = slot.binding;
        } else if (run.oneColour && slot.colour != run.colour) {
            // The vertices carry each item's colour already.
            run.oneColour = false;
        }
        run.texture = slot.texture;
        ++run.items;
        const size_t base = (s - first) * kSlotVertices;
        growFor(m_runs.indices, run.indexCount + slot.data->indices.size());
        rebasedIndices(*slot.data, base, m_runs.indices.data() + run.indexCount);
        run.indexCount += slot.data->indices.size();
        run.vertexCount = base + slot.data->vertices.size();
        if (run.items == kMaxRunItems) flush();
    }
    flush();
}

void Renderer::drawItem(const RenderItem& item) {
    ActorBase* actor = item.actor;
    if (!actor || actor->isHidden()) return;
    if (CustomRenderer* custom = actor->custom_renderer) {
        m_cache.neutralise();
        custom->render(item);
        return;
    }
    Mesh* mesh = kindCast<Mesh>(actor->getMesh().get());
    if (!mesh || !(item.colour.a > 0.0f)) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadTransposeMatrixf(item.matrix.m);
    m_cache.setColour(item.colour);
    m_cache.setTexture(kindCast<TextureInstance>(actor->getTexture()));
    bindMesh(mesh);
    mesh->render();
    if (mesh->hasVertexColours()) m_cache.markColourStale();
    ++m_drawCounts.itemDraws;
}

void Renderer::bindMesh(Mesh* mesh) {
    m_cache.setMesh(mesh);
}

Matrix4<float> Renderer::viewMatrix(const ActorBase& root, const Camera& camera) {
    Matrix4<float> view = root.getLocalToWorldMx();
    if (const auto* ortho = kindCast<OrthographicCamera>(&camera)) {
        const float zoom = ortho->zoom_factor;
        view = view * Matrix4<float>::createScale(zoom, zoom, 1.0f);
    }
    return view * camera.getWorldToLocalMx();
}

void Renderer::collect(bool depthOn, Camera* camera, ActorBase* actor,
                       std::vector<RenderItem>& opaque, std::vector<RenderItem>& blended,
                       const Matrix4<float>& parent, const Color<float>& parentColour) {
    walk(depthOn, camera, actor, opaque, blended, parent, parentColour,
         [](int, const std::vector<RenderItem>&) {});
}

void Renderer::speculate(int which, const std::vector<RenderItem>& list) {
    const RenderItem& item = list.back();
    const ActorBase* actor = item.actor;
    if (actor->custom_renderer) {
        m_customSeen = true;
        m_speculation[0].inOrder = false;
        m_speculation[1].inOrder = false;
        return;
    }
    Speculation& speculation = m_speculation[which];
    if (!speculation.inOrder) return;
    const size_t index = list.size() - 1;
    const std::vector<uint32_t>* guess = speculation.guess;
    if (guess ? index >= guess->size() : index > UINT32_MAX) {
        speculation.inOrder = false;
        return;
    }
    // Each pair of neighbours in the guessed order is checked once, when
    // the later collected of the two comes.
    const Order order = static_cast<Order>(m_speculationOrder[which]);
    const size_t slotIndex = guess ? speculation.slotOf[index] : index;
    const uint32_t key = sortKey(item, order);
    if (slotIndex > 0) {
        const size_t before = guess ? (*guess)[slotIndex - 1] : slotIndex - 1;
        if (before < index && !follows(list[before], sortKey(list[before], order), item, key)) {
            speculation.inOrder = false;
            return;
        }
    }
    if (guess && slotIndex + 1 < guess->size()) {
        const size_t after = (*guess)[slotIndex + 1];
        if (after < index && !follows(item, key, list[after], sortKey(list[after], order))) {
            speculation.inOrder = false;
            return;
        }
    }
    // What addToRun would make of the item, its vertices made now.
    // Room for as many slots as the list has room for items: the walk sizes
    // the list for the scene.
    growTo(speculation.slots, slotIndex + 1, list.capacity());
    Slot& slot = speculation.slots[slotIndex];
    slot.item = static_cast<uint32_t>(index);
    slot.kind = Slot::Nothing;
    if (actor->isHidden()) return;
    const StaticMeshData* data = speculation.lastMesh.dataOf(actor->getMesh().get());
    const float* m = item.matrix.m;
    if (!data || !affine(m)) {
        slot.kind = Slot::Alone;
        return;
    }
    if (!(item.colour.a > 0.0f)) return;
    if (data->vertices.size() > kSlotVertices) {
        speculation.inOrder = false;
        return;
    }
    slot.kind = Slot::Batched;
    slot.data = data;
    slot.texture = kindCast<TextureInstance>(actor->getTexture());
    slot.binding = GLStateCache::bindingOf(slot.texture);
    slot.colour = item.colour;
    growTo(speculation.vertices, (slotIndex + 1) * kSlotVertices, list.capacity() * kSlotVertices);
    uint8_t bytes[4];
    colourBytes(item.colour, bytes);
    transformVertices(*data, m, bytes, speculation.vertices.data() + slotIndex * kSlotVertices);
}

namespace {

// What the orders look at, taken out of an item once: its sort key (depth,
// distance, or nothing) as bits whose unsigned order is the order wanted,
// its texture's and actor's addresses (no texture is 0, before any), and
// where it was in the list.
struct SortRecord {
    uint32_t key;
    uint32_t index;
    uint64_t texture;
    uint64_t actor;
};

// A radix sort's digit: 11 bits, so that a 32-bit key takes 3 passes and
// the counts stay in the first-level cache.
constexpr int kDigitBits = 11;
constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;

// One stable pass of a radix sort of `count` records: by the digit of
// `field` at `shift`, from `from` into `to`.
template <class Field>
void radixPass(const SortRecord* from, SortRecord* to, size_t count, Field field, int shift) {
    static size_t counts[kDigitMask + 2];
    std::fill(std::begin(counts), std::end(counts), size_t(0));
    for (size_t i = 0; i < count; ++i)
        ++counts[((field(from[i]) >> shift) & kDigitMask) + 1];
    for (uint64_t d = 0; d <= kDigitMask; ++d)
        counts[d + 1] += counts[d];
    for (size_t i = 0; i < count; ++i)
        to[counts[(field(from[i]) >> shift) & kDigitMask]++] = from[i];
}

// Stable passes over every digit of `field` (of `bits` bits) that differs
// between the `count` records at `records`, lowest first; `scratch` holds
// as many.
template <class Field>
void radixSortBy(SortRecord* records, SortRecord* scratch, size_t count, Field field, int bits) {
    uint64_t differing = 0;
    const uint64_t first = field(records[0]);
    for (size_t i = 0; i < count; ++i)
        differing |= field(records[i]) ^ first;
    SortRecord* from = records;
    SortRecord* to = scratch;
    for (int shift = 0; shift < bits; shift += kDigitBits) {
        if (!((differing >> shift) & kDigitMask)) continue;
        radixPass(from, to, count, field, shift);
        std::swap(from, to);
    }
    if (from != records) std::copy(from, from + count, records);
}

// Replaces the records' texture addresses by their ranks among the
// addresses present (same order, same ties) when there are at most
// kRankedTextures of them, so that sorting by texture takes one pass
// rather than one per differing byte of an address. False (nothing
// changed) when there are more.
bool rankTextures(std::vector<SortRecord>& records) {
    constexpr size_t kRankedTextures = 64;
    uint64_t distinct[kRankedTextures];
    size_t n = 0;
    uint64_t last = records.front().texture;
    distinct[n++] = last;
    for (const SortRecord& r : records) {
        if (r.texture == last) continue;
        last = r.texture;
        if (std::find(distinct, distinct + n, last) != distinct + n) continue;
        if (n == kRankedTextures) return false;
        distinct[n++] = last;
    }
    if (n == 1) return true;
    std::sort(distinct, distinct + n);
    uint64_t lastAddress = ~records.front().texture, lastRank = 0;
    for (SortRecord& r : records) {
        if (r.texture != lastAddress) {
            lastAddress = r.texture;
            lastRank = static_cast<uint64_t>(std::lower_bound(distinct, distinct + n, lastAddress) -
                                             distinct);
        }
        r.texture = lastRank;
    }
    return true;
}

// The order of records: key, then texture, then actor.
bool recordBefore(const SortRecord& a, const SortRecord& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.actor < b.actor;
}

// True when every item of `list` taken in the order of `at` (slot i takes
// list[at(i)], `at` a permutation of the list's indices) has an actor and
// goes before the next in `order` (as recordBefore orders their records):
// a scene that keeps its order from frame to frame is looked at once, and
// nothing is written.
template <class At>
bool inOrder(const std::vector<RenderItem>& list, Order order, At at) {
    constexpr size_t kPrefetchDistance = 8;
    const size_t count = list.size();
    if (!list[at(0)].actor) return false;
    uint32_t previous = sortKey(list[at(0)], order);
    for (size_t i = 1; i < count; ++i) {
        if (i + kPrefetchDistance < count) {
            const RenderItem* later = &list[at(i + kPrefetchDistance)];
            __builtin_prefetch(later);
            __builtin_prefetch(reinterpret_cast<const char*>(later) + sizeof(RenderItem) - 1);
        }
        const RenderItem& b = list[at(i)];
        const uint32_t k = sortKey(b, order);
        if (!follows(list[at(i - 1)], previous, b, k)) return false;
        previous = k;
    }
    return true;
}

// Moves item order[i] of `list` to slot i for every i, each item once
// along the cycles of the permutation. `order` is a permutation of the
// list's indices.
void applyOrder(std::vector<RenderItem>& list, const std::vector<uint32_t>& order) {
    static std::vector<uint32_t> from;
    from = order;
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i] == i) continue;
        RenderItem held = list[i];
        size_t slot = i;
        for (;;) {
            const size_t next = from[slot];
            from[slot] = static_cast<uint32_t>(slot);
            if (next == i) {
                list[slot] = held;
                break;
            }
            list[slot] = list[next];
            slot = next;
        }
    }
}

// Sets `sorted` to the order in which std::sort with the order's
// comparator would put the items of `list`: slot i takes list[sorted[i]].
// Every item has an actor and no actor appears twice, so the order is
// total and the result the same whatever the algorithm. The list is not
// changed: only indices move. A list already in order is looked at once;
// else the items are sorted as small records: a radix sort by texture and
// key, then the actor order within each run of equal keys and textures.
// `lastOrder`, when given, is the previous order of the same pass: a scene
// collected in the same order as then whose order has not changed is
// checked in that order alone. It is set to this order.
void orderByRecords(const std::vector<RenderItem>& list, Order order,
                    std::vector<uint32_t>& sorted, std::vector<uint32_t>* lastOrder) {
    const size_t count = list.size();
    if (lastOrder && lastOrder->size() == count && count > 0 &&
        inOrder(list, order, [lastOrder](size_t i) { return (*lastOrder)[i]; })) {
        sorted = *lastOrder;
        return;
    }
    if (count == 0 || inOrder(list, order, [](size_t i) { return i; })) {
        identityOrder(sorted, count);
        if (lastOrder) *lastOrder = sorted;
        return;
    }
    sorted.resize(count);
    static std::vector<SortRecord> records, scratch;
    records.clear();
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const RenderItem& item = list[i];
        records.push_back({sortKey(item, order), static_cast<uint32_t>(i), address(item.texture),
                           address(item.actor)});
    }
    scratch.resize(count);
    rankTextures(records);
    radixSortBy(records.data(), scratch.data(), count,
                [](const SortRecord& r) { return r.texture; }, 64);
    radixSortBy(records.data(), scratch.data(), count,
                [](const SortRecord& r) { return uint64_t(r.key); }, 32);
    // The passes are stable: ties on key and texture are still in list
    // order, and the actor decides between them.
    for (size_t start = 0; start < count;) {
        size_t end = start + 1;
        while (end < count && records[end].key == records[start].key &&
               records[end].texture == records[start].texture)
            ++end;
        SortRecord* first = records.data() + start;
        SortRecord* last = records.data() + end;
        if (end - start > 1 && !std::is_sorted(first, last, recordBefore)) {
            if (end - start < 64)
                std::sort(first, last, recordBefore);
            else
                radixSortBy(first, scratch.data(), end - start,
                            [](const SortRecord& r) { return r.actor; }, 64);
        }
        start = end;
    }
    for (size_t i = 0; i < count; ++i)
        sorted[i] = records[i].index;
    if (lastOrder) *lastOrder = sorted;
}

// Whether sortByRecords gives what std::sort with the comparator gives.
bool totallyOrdered(const std::vector<RenderItem>& list) {
    for (const RenderItem& item : list)
        if (!item.actor) return false;
    return list.size() <= UINT32_MAX;
}

} // namespace

void Renderer::sortItems(bool depthOn, const Camera* camera, std::vector<RenderItem>& opaque,
                         std::vector<RenderItem>& blended) {
    std::vector<uint32_t> opaqueOrder, blendedOrder;
    const bool sorted[2] = {false, false};
    orderItems(depthOn, camera, opaque, blended, nullptr, opaqueOrder, blendedOrder, sorted);
    applyOrder(opaque, opaqueOrder);
    applyOrder(blended, blendedOrder);
}

void Renderer::orderItems(bool depthOn, const Camera* camera, std::vector<RenderItem>& opaque,
                          std::vector<RenderItem>& blended, SortHint* hint,
                          std::vector<uint32_t>& opaqueOrder, std::vector<uint32_t>& blendedOrder,
                          const bool sorted[2]) {
    // A list with an item without actor is sorted as it stands (the orders
    // are then not total), and drawn in its new order.
    const bool ortho = isKindOf<OrthographicCamera>(camera);
    opaqueOrder.clear();
    blendedOrder.clear();
    if (depthOn) {
        if (sorted[0]) {
            // Drawn as it stands.
        } else if (totallyOrdered(opaque)) {
            orderByRecords(opaque, Order::Texture, opaqueOrder, hint ? &hint->opaque : nullptr);
        } else {
            std::sort(opaque.begin(), opaque.end(), compareByTexture);
            identityOrder(opaqueOrder, opaque.size());
        }
    } else {
        identityOrder(opaqueOrder, opaque.size());
    }
    if (sorted[1]) return;
    if (totallyOrdered(blended)) {
        orderByRecords(blended, ortho ? Order::Depth : Order::Distance, blendedOrder,
                       hint ? &hint->blended : nullptr);
        return;
    }
    if (ortho)
        std::sort(blended.begin(), blended.end(), compareByDepth);
    else
        std::sort(blended.begin(), blended.end(), compareByDistance);
    identityOrder(blendedOrder, blended.size());
}

bool Renderer::compareByTexture(const RenderItem& a, const RenderItem& b) {
    if (!a.actor || !b.actor) return false;
    if (a.texture == b.texture) return std::less<const ActorBase*>()(a.actor, b.actor);
    if (!a.texture) return true;
    if (!b.texture) return false;
    return std::less<const Texture*>()(a.texture, b.texture);
}

bool Renderer::compareByDepth(const RenderItem& a, const RenderItem& b) {
    if (!a.actor || !b.actor) return false;
    const float za = key(a.matrix.m[11]);
    const float zb = key(b.matrix.m[11]);
    if (za != zb) return za < zb;
    return compareByTexture(a, b);
}

bool Renderer::compareByDistance(const RenderItem& a, const RenderItem& b) {
    if (!a.actor || !b.actor) return false;
    const float* ma = a.matrix.m;
    const float* mb = b.matrix.m;
    const float da = key(ma[3] * ma[3] + ma[7] * ma[7] + ma[11] * ma[11]);
    const float db = key(mb[3] * mb[3] + mb[7] * mb[7] + mb[11] * mb[11]);
    if (da != db) return da > db;
    return compareByTexture(a, b);
}

} // namespace engine
