// Random sequences of script calls against the bound engine API, in a fresh
// Lua state with a fresh engine (stopped frame clock, no renderer, no asset
// source: texture and mesh names resolve to nothing) for every input. Under
// AddressSanitizer and UBSan this checks that nothing a script does crashes,
// reads freed memory, hangs or leaks: wrong types, nil, NaN and huge numbers,
// objects used after the engine deleted them, refused adoptions, games popped
// from hooks, the collector running at any point, values that refer back to
// their own objects, finalisers that raise inside publications, events only
// the system publishes, metamethods called on values of other kinds, meshes
// drawn from scripts (into a real GL context, no display); sound and music
// calls go to the silent audio front; the game layer's classes and its event
// channel are bound, with a native subscriber standing in for the host.
//
// Encoding. The input is read a byte at a time (zeros once used up):
//  - before each top-level operation one byte arms a full collection: when
//    it is a multiple of 4, the collector runs a whole cycle (finalisers
//    included, which may fail) at the allocation of that operation whose
//    number the next byte gives (0..255), wherever it happens: inside a
//    binding, a push, a hook the engine calls, a publication. One cycle at
//    a chosen point instead of one at every allocation keeps an input to a
//    few milliseconds;
//  - one byte picks an operation, a Lua snippet from kOps (top level) or
//    from the operations allowed inside hooks (everything but stepping
//    frames and queueing input); at most kMaxOps top-level operations run;
//  - then each hole of the snippet, left to right, takes one byte:
//      %S  a slot to assign: S.a .. S.f
//      %O  an object-ish value: a slot, nil, a string, a table, a wrong-class
//          value (a v3f), the engine, the current game, its scene, `o` (the
//          object whose hook runs; nil at the top level), the game's window
//          root or EV (the event set the last input hook got); byte % 22,
//          where 16..21 are the slots again
//      %N  a number: 0, 1, -1, 0.5, 1e9, -1e9, inf, -inf, nan, 2^31, 65536
//      %A  any of the %O choices (0..21) or %N choices (22..32)
//      %C  a class with static casts
//      %I  an interpolated action class taking (duration, curve, v3f)
//      %F  an interpolated action class taking (duration, curve, number)
//      %K  frames to step: 1..3, with a clock advance of 0.02, 0, 0.001 or 1 s
//      %H  a hook body: one more operation, generated from the following
//          bytes (empty when hooks are nested two deep already)
//  Hook bodies run in the functions of a table set as an object's `lua`
//  value (every hook name), of LuaAction, of the widget callbacks and of the
//  global G that LuaGlobalAction calls; after its body every hook runs the
//  collector as GC_MODE says (an operation sets it), so the collector runs
//  inside every kind of hook while the engine walks. A budget of hook runs
//  per input keeps re-entry finite. Every top-level snippet runs in a protected call; its errors
//  are expected and ignored. A snippet that does not compile is a fault of this table and aborts.
// Run it with -detect_leaks=0: a state kept across inputs leaves an input's
// garbage for later, and libFuzzer runs a whole LeakSanitizer scan after
// every input whose allocations outnumber its frees (25 ms an input here,
// where the input itself takes about one); LeakSanitizer still checks each
// process at its exit.
//
// After each input every game is popped and a frame deletes them; a state
// serves a few inputs (see World below), then it is closed (deleting what
// scripts still own) and its engine destroyed, so anything left is a leak
// that LeakSanitizer reports at exit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include "engine/DeferredDeletion.h"
#include "engine/Engine.h"
#include "engine/Timer.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/TouchEvent.h"
#include "game/GameContext.h"
#include "game/GameEvent.h"
#include "game/bindings/GameModule.h"
#include "resources/Meshes.h"
#include "script/LuaCallbackInfo.h"
#include "script/LuaState.h"
#include "support/GLTestContext.h"

namespace {

constexpr int kMaxOps = 64;
constexpr int kMaxHookDepth = 2;
constexpr int kHookBudget = 200;

// Operations of the top level only (stepping frames from a hook would
// re-enter the frame step, which no script can do).
const char* const kTopOps[] = {
    "run_frames(%K)",
    "queue_key(%A)",
    "queue_touch(%N, %N, %N)",
};

// Operations allowed everywhere.
const char* const kOps[] = {
    // Construction.
    "%S = ActorBase()",
    "%S = SpriteActor()",
    "%S = ParticleSystem()",
    "%S = OrthographicCamera()",
    "%S = PerspectiveCamera()",
    "%S = Camera()",
    "%S = Game()",
    "%S = Walker(%N)",
    "%S = SleepAction(%N)",
    "%S = DestroyAction(%N)",
    "%S = HideAction(%N, %A)",
    "%S = LuaMemberAction(%N, 'm', %A)",
    "%S = LuaMemberAction(%N, 'tick')",
    "%S = LuaGlobalAction(%N, 'G', %A)",
    "%S = LuaAction(%N, function(o, x) if B() then %H end gc() end, %A)",
    "%S = LuaAction(%N, %A)",
    "%S = SequenceAction()",
    "%S = LoopAction()",
    "%S = FiniteLoopAction(%N)",
    "%S = SplitAction()",
    "%S = %I(%N, %N, v3f(%N, %N, %N))",
    "%S = %F(%N, %N, %N)",
    "%S = ColorAction(%N, %N, colorf(%N, %N, %N, %N))",
    "%S = ColorOffsetAction(%N, %N, coloroffsetf(%N, %N, %N, %N))",
    "%S = FollowActorAction(%O)",
    "%S = FollowActorAction(%O, v3f(%N, %N, %N))",
    "%S = FollowActorAction(%O, %A, %A)",
    "%S = SetOwnerAction(%O)",
    "%S = SpawnInfo(v3f(%N, %N, %N))",
    "%S = SpawnInfo(%A)",
    "%S = Box(v2f(%N, %N), v2f(%N, %N))",
    "%S = Box(v2f(%N, %N), v3f(%N, %N, %N))",
    "%S = AABB(v2f(%N, %N), v2f(%N, %N))",
    "%S = OBB2D(v2f(%N, %N), v2f(%N, %N), %N)",
    "%S = v2i(%N, %N)",
    "%S = v2f(%N, %N)",
    "%S = v3f(%N, %N, %N)",
    "%S = v4f(%N, %N, %N, %N)",
    "%S = m4f.createIdentity()",
    "%S = m4f.createOrtho(%N, %N, %N, %N, %N, %N)",
    "%S = m4f.createPerspective(%N, %N, %N, %N)",
    "%S = m4f.createRotateZ(%N)",
    "%S = coloru8(%N, %N, %N, %N)",
    "%S = colorf(%N, %N, %N, %N)",
    "%S = coloroffsetf(%N, %N, %N, %N)",
    "%S = vectori()",
    "%S = vectorf()",
    "%S = vectorv2i()",
    "%S = vectorv2f()",
    "%S = vectorv3f()",
    "%S = vectorv4f()",
    // Math values and containers.
    "%S = %O:getRow(%N)",
    "%S = %O:getCol(%N)",
    "%O:setRow(%N, v4f(%N, %N, %N, %N))",
    "%O:setCol(%N, %A)",
    "%S = %O:inverse()",
    "%S = %O:inverted()",
    "%S = %O:invertedGeneral()",
    "%S = %O:getTranslation()",
    "%S = %O * %A",
    "%S = %O + %A",
    "%S = %O - %A",
    "%S = %O / %A",
    "%S = -%O",
    "%S = (%O == %A)",
    "%O:normalize()",
    "%S = %O:normalized()",
    "%O:toLength(%N)",
    "%S = %O:rotated(%N)",
    "%S = %O:length()",
    "%S = %O:getEuler()",
    "%O.x = %A",
    "%O.r = %A",
    "%S = v2i.angle(%O, %A)",
    "%S = v3f.cross(%O, %A)",
    "%S = project(%O, %A)",
    "%S = reflect(%O, %A)",
    "%S = clampi(%N, %N, %N)",
    "%S = clampf(%N, %N, %N)",
    "%S = lerpf(%N, %N, %N)",
    "%O:push_back(%A)",
    "%S = %O:at(%N)",
    "%S = %O.values",
    "%O.values = %A",
    "%O.values = { %A, %A, %A }",
    "%O:clear()",
    "%S = %O:size()",
    "%S = %O:collides(%A)",
    "%S = %O:hitTest(%A)",
    "%S = %O:toLua()",
    "%S = %O.size",
    "%S = %O.center",
    "%O.size = %A",
    "%S = %O:getAABB()",
    "%S = tostring(%O)",
    // The engine and games.
    "%S = test_engine:pushGame(%O)",
    "test_engine:popGame()",
    "%S = test_engine:getCurrentGame()",
    "%S = SCENE()",
    "%S = test_engine:getNumGames()",
    "test_engine.delta_time_cap = %N",
    "%S = %O:getScene()",
    "%S = %O:getWindow()",
    "%S = %O:getEngine()",
    "%S = %O.scene_camera",
    "%S = %O.window_camera",
    "%O.scene_camera = %O",
    "%O.window_camera = %O",
    "%O.clear_color = %A",
    "%O.clear_color_on = %A",
    // Actors.
    "%S = %O:spawn(%O)",
    "%S = %O:spawn(%O, %O)",
    "%S = %O:spawn(%O, SpawnInfo(v3f(%N, %N, %N)))",
    "%O:addAction(%O)",
    "%O:setOwner(%O)",
    "%O:destroy()",
    "%O:destroyOwned()",
    "%O:clearActions()",
    "%S = %O:getOwned(%N)",
    "%S = %O:getAllOwned()[1]",
    "%S = %O:getOwner()",
    "%S = %O:getRoot()",
    "%S = %O:getGame()",
    "%S = %O:getNumOwned()",
    "%S = %O:isDestroyed()",
    "%S = %O:hasActions()",
    "%S = %O.num_actions",
    "%O.location = %A",
    "%O.location = v3f(%N, %N, %N)",
    "%O.scale = v3f(%N, %N, %N)",
    "%O.rotation = %N",
    "%O.color = colorf(%N, %N, %N, %N)",
    "%O.label = %A",
    "%O.hidden = %A",
    "%O.hidden_recursive = %A",
    "%O.solid = %A",
    "%O.delta_time_factor = %N",
    "%O.lua = %A",
    "%O.texture = %A",
    "%O.mesh = %A",
    "%O:setMesh(%A)",
    "%O:setTexture('none', %A)",
    "%O.custom_renderer = %A",
    "%O.size = v2f(%N, %N)",
    "%S = %O.location",
    "%S = %O:getWorldLocation()",
    "%S = %O:getLocalToWorldMx()",
    "%S = %O:getWorldToLocalMx()",
    "%S = %O:getLocationFromWorldToLocal(v3f(%N, %N, %N))",
    "%S = %O.lua",
    "%S = %O.id",
    "%S = %O.texture",
    "%S = %O.mesh",
    // Particle systems.
    "%O.max_particles = %N",
    "%O.shape = %N",
    "%O.lifetime = %N",
    "%O.lifetime_range = v2f(%N, %N)",
    "%O.particles_per_spawn_range = v2i(%N, %N)",
    "%O.spawn_frequency_range = v2f(%N, %N)",
    "%O.speed_range = v2f(%N, %N)",
    "%O.particle_size = v2f(%N, %N)",
    "%O.explosion = %A",
    "%O.follow_system = %A",
    "%O:addScaleRange(v2f(%N, %N))",
    "%O:addColorRange(colorf(%N, %N, %N, %N))",
    "%O:clearScaleRanges()",
    "%S = %O.max_particles",
    // Cameras.
    "%O.zoom_factor = %N",
    "%O.fov = %N",
    "%O.viewport_size = v2f(%N, %N)",
    "%O.world_size = v2f(%N, %N)",
    "%O.screen_size = v2f(%N, %N)",
    "%O.clipping_planes = v2f(%N, %N)",
    "%S = %O.viewport_size",
    "%S = %O.world_size.x",
    "%S = %O:screenToWorld(v2f(%N, %N))",
    "%S = %O:getProjectionMx()",
    "%S = %O:visibleWorldBounds()",
    // Casts.
    "%S = %C.fast_cast(%A)",
    "%S = %C.exact_cast(%A)",
    // Hooks.
    "%O.lua = hooks(function(o) %H end, function(o) %H end)",
    "test_engine.lua = hooks(function(o) %H end, function(o) %H end)",
    "GF = function(o) %H end",
    // References, ownership and the collector (GC_MODE: what every hook
    // runs after its body).
    "%S = nil",
    "%S = o",
    "collectgarbage()",
    "collectgarbage('step')",
    "GC_MODE = 'collect'",
    "GC_MODE = 'step'",
    "GC_MODE = nil",
    "%O:setOwner(nil)",
    "%O:setOwner(ActorBase())",
    "%S = ActorBase() %O:setOwner(%S)",
    "do local root = ActorBase() %O:setOwner(root) end collectgarbage()",
    "%S = %O:getOwner() %O:setOwner(nil) collectgarbage()",
    // Adoptions and walks while the collector takes what they hold.
    "do local root = ActorBase(); local owner = ActorBase(); owner:setOwner(root); "
    "local child = ActorBase(); root = nil; collectgarbage(); owner:spawn(child) end",
    "do local root = ActorBase(); local owner = ActorBase(); owner:setOwner(root); "
    "local a = SleepAction(%N); root = nil; collectgarbage(); owner:addAction(a) end",
    "do local root = ActorBase(); ActorBase():setOwner(root); ActorBase():setOwner(root); "
    "local all = root.getAllOwned; collectgarbage(); %S = all(root) end",
    "%S = %O:getAllOwned()",
    // Constructors called on anything.
    "%C.__init(%A)",
    "%C.__init(newproxy(false))",
    "%C.__init(newproxy(true))",
    "%C.__init({})",
    "ActorBase.__init(%O)",
    "v3f.__init(%A, %N, %N, %N)",
    // Finalisers that raise: the collector may run them at any allocation.
    "do local p = newproxy(true); getmetatable(p).__gc = function() error('gc') end end",
    "%S = Failing()",
    "do local f = Failing() end",
    // A view whose window the engine deletes, then given to quick
    // properties.
    "do local w = Window(); %O:spawn(w); %S = w.anchor.offset; w:destroy() end",
    "%O.location = %S",
    "%O.location = %O.anchor.offset",
    // Widgets.
    "%S = Window()",
    "%S = Label()",
    "%S = Button()",
    "%S = Dialog()",
    "%S = Anchor()",
    "%O.anchor = Anchor(%N, %N, v3f(%N, %N, %N))",
    "%S = %O.anchor",
    "%S = %O.anchor.offset",
    "%O.anchor.offset.x = %N",
    "%O.anchor.local_anchor = %N",
    "%O.offset = %A",
    "%O.on_press = function(w) if B() then %H end gc() end",
    "%O.on_enter = function(w) if B() then %H end gc() end",
    "%O.on_release = function(w) if B() then %H end gc() end",
    "%O.on_exit = %A",
    "%S = %O.on_press",
    "%S = %O.format",
    "%O.format = %A",
    "%O.format = TextFormat(%A, %N, colorf(%N, %N, %N, %N))",
    "%O.text = %A",
    "%S = %O.text",
    "%S = %O.format.font",
    "%O.format.text_size = %N",
    // Text formats.
    "%S = TextFormat('font://x', %N, colorf(%N, %N, %N, %N))",
    "%O.text_size = %N",
    "%O.text_color = %A",
    "%O.shadow_offset = v2f(%N, %N)",
    "%O.shadow_blur_amount = %N",
    "%O:removeShadow()",
    "%O.fill_color = colorf(%N, %N, %N, %N)",
    "%O.outline_size = %N",
    "%O.width_constraint = %N",
    "%S = %O.text_color",
    "%S = %O.shadow_offset",
    "%S = %O.font",
    "%O.font = %A",
    "%S = %O.has_width_constraint",
    // Input events, their sets and locations (EV: the set the last input
    // hook received).
    "for e in EV.all do %S = e end",
    "%S = EV",
    "%S = EV.all",
    "%S = %O.location",
    "%S = %O.last_location",
    "%O.location.x = %N",
    "%S = %O:getWindowLocation(%O)",
    "%S = %O:getSceneLocation(%O)",
    "%O.eaten = %A",
    "%S = %O.eaten",
    "%S = %O.duration",
    "%S = %O.type",
    "%O.type = %N",
    "%S = %O:hasModifier(%N)",
    "%S = %O:hasModifiers({ %A, %A })",
    "%S = KeyModifierState()",
    // URIs, textures and meshes (no asset source: names resolve to nothing).
    "%S = URI(%A)",
    "%S = URI(%A, %A)",
    "%O.path = %A",
    "%O.scheme = %A",
    "%S = %O:getURI()",
    "%S = %O:getExtension()",
    "%S = %O:isValid()",
    "%S = Textures.get():getTexture(%A, Texture.Options(%N))",
    "%S = Texture.Options(%N, %A)",
    "Textures.get():precache(URI(%A), Texture.Options())",
    "Textures.get():destroyTexture(%A)",
    "Textures.get():destroyDead()",
    "%S = %O:getTexture()",
    "%S = %O:getSize()",
    "%S = %O:getOptions()",
    "%S = %O.uri",
    "%O.wrap = %N",
    "%O.filter = %N",
    "%S = %O:getState()",
    "%O:reset(%A)",
    "%O:pause()",
    "%S = AnimatedTextureInstance.State()",
    "%O.key_frame = %N",
    "%S = DynamicMeshVertex.VertexType(%A, %A, %A)",
    "%S = DynamicMeshVertex(v3f(%N, %N, %N), v3f(), colorf(%N, %N, %N, %N), v2f())",
    "%S = Meshes.get():getDynamicMesh(DynamicMeshVertex.VertexType(%A, %A, %A), %N, %N)",
    "%S = Meshes.get():getDynamicMesh(%A, %N, %N)",
    "%S = %O:getVertexType()",
    "%S = %O:getMaxVertices()",
    "%O:reset(%A, %N, %N)",
    "%O:add(%A)",
    "%O:clear()",
    "%O.line_width = %N",
    "Meshes.get():destroyMesh(%O)",
    "Meshes.get():destroyAll()",
    "%O:setMesh(%O)",
    // Sound and music (the silent front here: no device is installed).
    "%S = Audio.get().sound:play(%A)",
    "%S = Audio.get().sound:play('sfx://a.wav', SoundOptions(%A, %N, %N))",
    "%S = Audio.get().sound:play(%A, %O)",
    "%S = SoundOptions(%A, %A, %A)",
    "%S = Song(%A, %A, %A)",
    "%O.volume = %N",
    "%O.position = %O",
    "%O.priority = %A",
    "%O.occurences = %A",
    "%O:stop()",
    "%O:invalidate()",
    "Audio.get().sound:getOccurences(%A)",
    "Audio.get().sound:unloadSounds(%A, %A)",
    "Audio.get().sound:setListenerPosition(%O)",
    "Audio.get().music:addToPlaylist(%O)",
    "Audio.get().music.playlist_loops = %A",
    "Audio.get().sound_on = %A",
    "Audio.get():suspendAll() Audio.get():resumeAll()",
    // Meshes drawn from a script's own code, with and without binding them.
    "%O:render()",
    "%O:bind()",
    "%O:bind() %O:render()",
    "do local m = Meshes.get():getDynamicMesh(DynamicMeshVertex.VertexType(%A, %A, %A), %N, %N) "
    "m:add(DynamicMeshVertex(v3f(%N, %N, 0), v3f(), colorf(1, 1, 1, 1), v2f())) m:render() end",
    // Particle ranges, many at once.
    "for i = 1, 64 do %O:addColorRange(colorf(%N, %N, %N, %N)) end",
    "for i = 1, 64 do %O:addScaleRange(v2f(%N, %N)) end",
    "for i = 1, 2000 do %O:addColorRange(colorf(1, 1, 1, 1)) %O:addScaleRange(v2f(1, 1)) end",
    // Values that refer back to their own objects.
    "%O.lua = { me = %O }",
    "do local a = ActorBase(); a.lua = { me = a } end",
    "do local a = ActorBase(); a:addAction(LuaAction(%N, function() return a end)) end",
    "do local w = Window(); w.on_press = function() return w end; %O:spawn(w) end",
    "do local w = Button(); w.on_enter = function() return w end end",
    "do local c = GameContext(CUR()); c.context = { c = c } %S = c end",
    "do local a = ActorBase(); a:setOwner(%O); a.lua = { me = a, tick = function(s) return s.me end } end",
    "do local t = {}; t.a = LuaAction(%N, print, t); %O:addAction(t.a) end",
    "%O.lua = %O",
    // A script rewriting an object's table of values through the debug library.
    "for k, v in pairs(debug.getfenv(%O)) do if type(v) == 'table' then v[0] = %A; v[1] = %A end end",
    // The game-event channel: subscribers, publications, finalisers that
    // raise while one runs (the host's stand-in reads every message).
    "onGameEvent:subscribe(function(t, c) if B() then %H end gc() end, {})",
    "onGameEvent:subscribe(function(t, c) %S = c end, %O)",
    "onGameEvent:unsubscribe(%A, %A)",
    "onGameEvent:publish(GameContext(%O, { message = %A }))",
    "onGameEvent:publish(GameContext(%O, %A))",
    "onGameEvent:publish(%A)",
    "do local p = newproxy(true); getmetatable(p).__gc = function() error('gc') end end "
    "onGameEvent:publish(GameContext(nil, { message = 'x' }))",
    "onGameEvent:subscribe(function() local p = newproxy(true); "
    "getmetatable(p).__gc = function() error('gc') end end, {})",
    "%S = evt.GameContextEvent('onGameEvent', 'x')",
    "%S = evt.VoidEvent(%A, 'x')",
    "%O:subscribe(function() if B() then %H end end, {})",
    "%O:publish()",
    // Events only the system publishes.
    "evt.VoidEvent('onLuaStartup', 'x'):publish()",
    "onLuaShutdown:publish(%A)",
    "onLuaError:publish(%A)",
    "evt.CharEvent('onLuaError', 'x'):publish('x')",
    "dbg.onPrint:publish(%A)",
    "onLuaError:subscribe(function(t, text) if B() then %H end end, {})",
    // Metamethods of bound classes called with values of other kinds.
    "debug.getmetatable(%O).__index(%A, 'location')",
    "debug.getmetatable(%O).__index({}, %A)",
    "debug.getmetatable(%O).__newindex(%A, 'location', %A)",
    "debug.getmetatable(%O).__gc(newproxy(false))",
    "debug.getmetatable(%O).__gc(%A)",
    "debug.getmetatable(%O).__tostring(%A)",
    "debug.getmetatable(%O).__eq(%A, %A)",
    "debug.getmetatable(%O).__call(%A)",
    "debug.getmetatable(%O).__len(%A)",
    "debug.getmetatable(%O).__unm(%A)",
    "debug.getmetatable(%O).__add(%A, %A)",
    "%S = debug.getmetatable(%O)",
    "%O(%A)",
};

constexpr size_t kNumOps = sizeof kOps / sizeof kOps[0];
constexpr size_t kNumTopOps = sizeof kTopOps / sizeof kTopOps[0];

const char* const kSlots[] = {"S.a", "S.b", "S.c", "S.d", "S.e", "S.f"};
const char* const kObjects[] = {
    "S.a",  "S.b",          "S.c",         "S.d",   "S.e",     "S.f", "(nil)",    "('str')",
    "({})", "v3f(1, 2, 3)", "test_engine", "CUR()", "SCENE()", "o",   "WINDOW()", "EV"};
const char* const kNumbers[] = {"0",     "1",      "-1",    "0.5",  "1e9",  "-1e9",
                                "(1/0)", "(-1/0)", "(0/0)", "2^31", "65536"};
const char* const kClasses[] = {"ActorBase",
                                "SpriteActor",
                                "ParticleSystem",
                                "Camera",
                                "OrthographicCamera",
                                "PerspectiveCamera",
                                "Game",
                                "Engine",
                                "Action",
                                "ContainerAction",
                                "TimedAction",
                                "SleepAction",
                                "LuaAction",
                                "InterpAction",
                                "Walker",
                                "Window",
                                "Label",
                                "Button",
                                "Dialog",
                                "InputEvent",
                                "TouchEvent",
                                "KeyEvent",
                                "MouseEvent",
                                "TextureInstance",
                                "AnimatedTextureInstance",
                                "Mesh",
                                "DynamicMesh",
                                "StaticMesh"};
const char* const kInterpV3[] = {"ScaleAction",      "ScaleOffsetAction", "MoveAction",
                                 "MoveOffsetAction", "RotateAction",      "RotateOffsetAction"};
const char* const kInterpF[] = {"AlphaAction", "AlphaOffsetAction", "DeltaTimeAction",
                                "ZoomFactorAction", "ZoomFactorOffsetAction"};
const char* const kSteps[] = {"0.02", "0", "0.001", "1"};

template <class T, size_t N>
constexpr size_t count(T (&)[N]) {
    return N;
}

// Globals every input's state starts with.
const char* const kPrelude = R"lua(
S = {}
BUDGET = 0
-- One more hook run, while the budget lasts.
function B()
  if BUDGET <= 0 then return false end
  BUDGET = BUDGET - 1
  return true
end
-- What every hook runs after its body: nothing, a collector step or a full
-- collection.
GC_MODE = nil
function gc() if GC_MODE then collectgarbage(GC_MODE) end end
-- A table of every hook: f for initialize, created and tick; g for destroy,
-- onInputEvents (its event set kept in EV) and LuaMemberAction's member m.
EV = nil
function hooks(f, g)
  local function F(self, o) if B() then f(o) end gc() end
  local function G(self, o, events)
    if events ~= nil then EV = events end
    if B() then g(o) end
    gc()
  end
  return { initialize = F, created = F, tick = F, destroy = G, onInputEvents = G, m = G }
end
GF = nil
function G(o, x) if GF and B() then GF(o) end gc() end
function CUR() return test_engine:getCurrentGame() end
function SCENE()
  local game = test_engine:getCurrentGame()
  return game and game:getScene()
end
function WINDOW()
  local game = test_engine:getCurrentGame()
  return game and game:getWindow()
end
class 'Failing' (ActorBase)
function Failing:__init() ActorBase.__init(self) end
function Failing:__finalize() error('finalize') end
class 'Walker' (ActorBase)
function Walker:__init(n)
  ActorBase.__init(self)
  self.n = n
end
)lua";

// The final cleanup: no more hooks, every game popped, a frame to delete them.
const char* const kPopAll = R"lua(
BUDGET = 0
for i = 1, 16 do
  if test_engine:getNumGames() == 0 then break end
  test_engine:popGame()
end
)lua";

// The input, a byte at a time; zeros once used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    uint8_t next() { return m_pos < m_size ? m_data[m_pos++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

template <size_t N>
const char* pick(Bytes& bytes, const char* const (&choices)[N]) {
    return choices[bytes.next() % N];
}

// Choices of an object hole: kObjects, then the slots once more (slots are
// what sequences of operations share).
constexpr size_t kObjectChoices = count(kObjects) + count(kSlots);

const char* object(size_t n) {
    n %= kObjectChoices;
    return n < count(kObjects) ? kObjects[n] : kSlots[n - count(kObjects)];
}

std::string generate(Bytes& bytes, int depth);

// Fills the holes of `pattern` from `bytes`.
std::string expand(Bytes& bytes, const char* pattern, int depth) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'S':
            out += pick(bytes, kSlots);
            break;
        case 'O':
            out += object(bytes.next());
            break;
        case 'N':
            out += pick(bytes, kNumbers);
            break;
        case 'A': {
            const size_t n = bytes.next() % (kObjectChoices + count(kNumbers));
            out += n < kObjectChoices ? object(n) : kNumbers[n - kObjectChoices];
            break;
        }
        case 'C':
            out += pick(bytes, kClasses);
            break;
        case 'I':
            out += pick(bytes, kInterpV3);
            break;
        case 'F':
            out += pick(bytes, kInterpF);
            break;
        case 'K': {
            const uint8_t b = bytes.next();
            out += std::to_string(1 + b % 3) + ", " + kSteps[(b / 3) % count(kSteps)];
            break;
        }
        case 'H':
            if (depth < kMaxHookDepth) out += generate(bytes, depth + 1);
            break;
        default:
            out += '%';
            out += *p;
        }
    }
    return out;
}

// One operation; the top level (depth 0) may also step frames.
std::string generate(Bytes& bytes, int depth) {
    const size_t total = kNumOps + (depth == 0 ? kNumTopOps : 0);
    const size_t n = bytes.next() % total;
    return expand(bytes, n < kNumOps ? kOps[n] : kTopOps[n - kNumOps], depth);
}

// The engine of the current input and its frame clock.
engine::Engine* g_engine = nullptr;
uint64_t g_now = 0;

uint64_t readClock() {
    return g_now;
}

void stepFrames(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) {
        g_now += static_cast<uint64_t>(seconds * 1e9);
        g_engine->runFrame();
    }
}

// run_frames(n, seconds): n frame steps (0..3), each after a clock advance of
// `seconds` (0..1).
int runFrames(lua_State* L) {
    const lua_Number frames = luaL_checknumber(L, 1);
    const lua_Number seconds = luaL_checknumber(L, 2);
    if (!(frames >= 0 && frames <= 3) || !(seconds >= 0 && seconds <= 1))
        return luaL_error(L, "run_frames: out of range");
    stepFrames(static_cast<int>(frames), seconds);
    return 0;
}

// queue_key(up): a key-down (key-up when `up` is true) for the engine.
int queueKey(lua_State* L) {
    auto* event = new engine::input::KeyEvent();
    event->type =
        lua_toboolean(L, 1) ? engine::input::KeyEvent::KeyUp : engine::input::KeyEvent::KeyDown;
    g_engine->addInputEvent(event);
    return 0;
}

// queue_touch(type, x, y): a touch of that type (0..4; other numbers: 0) at
// the normalised location (non-finite coordinates: 0).
int queueTouch(lua_State* L) {
    const lua_Number type = luaL_checknumber(L, 1);
    auto coordinate = [L](int index) {
        const lua_Number v = luaL_checknumber(L, index);
        return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    };
    auto* touch = new engine::input::TouchEvent();
    touch->type = type >= 0 && type <= 4
                      ? static_cast<engine::input::TouchEvent::InputType>(static_cast<int>(type))
                      : engine::input::TouchEvent::TouchStart;
    touch->location = {coordinate(2), coordinate(3)};
    g_engine->addInputEvent(touch);
    return 0;
}

// Runs `chunk` in a protected call with no scope open, as a chunk the
// host runs; what it let go of is deleted afterwards, as the host does. A
// chunk that does not compile aborts; a load that fails otherwise (the
// compiler's allocations ran a finaliser that raised) is an ordinary error.
void run(lua_State* L, const std::string& chunk) {
    const int loaded = luaL_loadbuffer(L, chunk.data(), chunk.size(), "op");
    if (loaded == LUA_ERRSYNTAX) {
        std::fprintf(stderr, "snippet does not compile: %s\n%s\n", chunk.c_str(),
                     lua_tostring(L, -1));
        std::abort();
    }
    if (loaded == 0) lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
    engine::DeferredDeletion::flush();
}

// The collection an input arms: the allocator below counts the state's
// allocations and, at the chosen one, moves the collector's threshold so
// that the next allocation check runs a step; with the step multiplier at
// kWholeCycle that step finishes the cycle (finalisers included).
constexpr int kWholeCycle = 1000000;
struct CollectionTrigger {
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    long countdown = -1; // allocations left before the collection; -1: none armed
};
CollectionTrigger g_trigger;

void* countingAllocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* trigger = static_cast<CollectionTrigger*>(data);
    if (newSize > oldSize && trigger->countdown >= 0 && trigger->countdown-- == 0 && lua::state)
        lua_gc(lua::state, LUA_GCRESTART, 0); // sets the threshold only: no step, no allocation
    return trigger->inner(trigger->innerData, block, oldSize, newSize);
}

// The host's stand-in on the game-event channel: reads the message of every
// context published, as the host's handler does.
void hostReads(void*, void* payload) {
    if (payload) static_cast<const zv::GameContext*>(payload)->getMessage();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    timer::setTickSource(&readClock);
    // Thousands of expected script errors: not on standard error.
    lua::setErrorEcho(false);
    zv::onGameEvent().subscribe(evt::makeCallback(&hostReads, nullptr));
    // Meshes drawn from scripts draw into a real context (no display).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static test::GLTestContext context;
    if (!context.ok()) {
        std::fprintf(stderr, "no GL context: %s\n", context.error().c_str());
        std::abort();
    }
    return 0;
}

namespace {

// The state and engine inputs run in. Making them (the Lua state and every
// binding) costs far more than a typical input, so one serves
// kInputsPerState inputs in a row (ZV_FUZZ_INPUTS_PER_STATE overrides it;
// 1 gives each input its own, to reproduce a finding on its own). Between
// two inputs every game is popped and deleted, the Lua subscribers are
// dropped and the globals are put back as the prelude left them (what the
// input let go of is collected as the next ones run: a whole collection of
// the state after each input would cost more than the input); what an
// input changed in shared tables (a class's metatable through the debug
// library, say) may stay until the state is replaced.
constexpr int kInputsPerState = 32;

// Restores the globals the prelude left (run once, after the prelude; the
// function it returns is kept in the registry).
const char* const kMakeReset = R"lua(
local saved = {}
for k, v in pairs(_G) do saved[k] = v end
local pairs, rawset, setmetatable = pairs, rawset, setmetatable
local engine, cap = test_engine, test_engine.delta_time_cap
return function()
  setmetatable(_G, nil)
  local names = {}
  for k in pairs(_G) do names[#names + 1] = k end
  for _, k in pairs(names) do rawset(_G, k, nil) end
  for k, v in pairs(saved) do rawset(_G, k, v) end
  rawset(_G, 'S', {})
  engine.lua = nil
  engine.delta_time_cap = cap
end
)lua";

struct World {
    std::unique_ptr<engine::Engine> engine;
    int reset = LUA_NOREF; // the registry reference of kMakeReset's function
    int inputs = 0;        // inputs run in this world
};
World g_world;

int inputsPerState() {
    static const int n = [] {
        const char* text = std::getenv("ZV_FUZZ_INPUTS_PER_STATE");
        const int value = text ? std::atoi(text) : kInputsPerState;
        return value > 0 ? value : kInputsPerState;
    }();
    return n;
}

void openWorld() {
    timer::start();
    g_world.engine = std::make_unique<engine::Engine>();
    g_engine = g_world.engine.get();
    if (!lua::initialize(false, nullptr, "scripts")) std::abort();
    lua_State* L = lua::state;
    zv::bindGameModule(L);
    g_trigger = CollectionTrigger{};
    g_trigger.inner = lua_getallocf(L, &g_trigger.innerData);
    lua_setallocf(L, &countingAllocate, &g_trigger);
    lua_gc(L, LUA_GCSETSTEPMUL, kWholeCycle);
    luabind::globals(L)["test_engine"] = g_engine;
    lua_register(L, "run_frames", &runFrames);
    lua_register(L, "queue_key", &queueKey);
    lua_register(L, "queue_touch", &queueTouch);
    run(L, kPrelude);
    g_engine->initialize();
    g_engine->created();
    if (luaL_loadstring(L, kMakeReset) != 0 || lua_pcall(L, 0, 1, 0) != 0) std::abort();
    g_world.reset = luaL_ref(L, LUA_REGISTRYINDEX);
    g_world.inputs = 0;
}

// Every game popped, a frame to delete them.
void popAll(lua_State* L) {
    run(L, kPopAll);
    stepFrames(1, 0.02);
    lua_settop(L, 0);
}

// At the end every game is popped, a frame deletes them, the state is
// closed (deleting what scripts still own) and the engine is destroyed.
void closeWorld() {
    popAll(lua::state);
    lua::shutdown();
    g_engine->destroy();
    g_world.engine.reset();
    g_engine = nullptr;
    engine::Meshes::get().destroyAll();
}

void resetWorld() {
    lua_State* L = lua::state;
    popAll(L);
    lua::dropLuaCallbacks();
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_world.reset);
    lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
    engine::DeferredDeletion::flush();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool trace = std::getenv("ZV_FUZZ_TRACE") != nullptr;
    if (g_world.engine && g_world.inputs >= inputsPerState()) closeWorld();
    if (!g_world.engine) openWorld();
    ++g_world.inputs;
    lua_State* L = lua::state;
    run(L, "BUDGET = " + std::to_string(kHookBudget));

    Bytes bytes(data, size);
    for (int i = 0; i < kMaxOps && !bytes.empty(); ++i) {
        const uint8_t arm = bytes.next();
        const long at = arm % 4 == 0 ? static_cast<long>(bytes.next()) : -1;
        const std::string op = generate(bytes, 0);
        if (trace) std::fprintf(stderr, "[collect at %ld] %s\n", at, op.c_str());
        g_trigger.countdown = at;
        run(L, op);
        g_trigger.countdown = -1;
    }
    resetWorld();
    return 0;
}
