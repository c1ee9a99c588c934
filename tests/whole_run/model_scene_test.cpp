// The unit screen's model scenes as the game plays them: the base game's new campaign opens on its opening scene
// (the unit screen's entry with mission number 1 and the new game's opening-scene word), which plays its phase
// and gives way to the campaign's map, where a place's step plays a scene of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The base campaign map's place of code 51.
constexpr const char* kScenePlace = "320,205";
// The unit screen's opening-scene word.
constexpr const char* kOpeningScene = "510d48";
// The model scene's words: open, playing, its client, its phase counter and its kind.
constexpr const char* kSceneActive = "514270";
constexpr const char* kSceneRunning = "514274";
constexpr const char* kScenePhase = "514280";
constexpr const char* kSceneKind = "514284";
// The engine's camera position (three i32 in its units, 32 to a world unit), by engine build: software, 3dfx.
constexpr uint32_t kCameraPosition[2] = {0x1601a7e0, 0x1501661c};
// The scene's time per millisecond (an f32 of the game's data).
constexpr const char* kSceneTimeFactor = "4b157c";
constexpr uint32_t kSceneClient = 0x51427c;
// The model scene's routines: open, start, one frame, close, the phase loader; the object client's load of the
// archives and its run of the entry's two objects; the framework's read of an archive's object list; the
// screen's scene page opener and closer and the mission step.
constexpr uint32_t kSceneOpen = 0x4653e0, kSceneStart = 0x465b70, kSceneFrame = 0x4658b0, kSceneClose = 0x465c00,
                   kLoadPhase = 0x465cc0, kClientLoad = 0x47f8a0, kClientRun = 0x47fd00, kObjectListRead = 0x483b39,
                   kScenePageOpen = 0x456fc0, kScenePageClose = 0x457180;

// The state of a scene that has been played and closed: neither open nor playing, its kind kept, one phase
// loaded (the second load found no further phase).
std::string expect_played_scene(uint32_t kind) {
    return expect_word(kSceneActive, 0) + expect_word(kSceneRunning, 0) + expect_word(kSceneKind, kind) +
           expect_word(kScenePhase, 1);
}

// What each scene's load reads from its two archives and what the close gives back, by routine: the opening's
// object group with its four models (the hull, the turret, the view's mount and the backdrop) and its hierarchy of
// four nodes, bound to the models; the run's clip with its
// markers, its hierarchy of one node and a track of each class (two position tracks), with their keys and
// controllers, and a copy of the older layout of each track of the other five classes (the scalar track is of the
// older layout too: those tracks build their keys themselves; the spline rotation tracks prepare their keys; the
// scale track's controller has a path of one step); the close releases the client's objects, and with the clip
// and the group their members.
struct SceneRoutine {
    uint32_t address;
    uint64_t per_scene;
    const char* what;
};
constexpr SceneRoutine kSceneObjects[] = {
    {0x4ae400, 2, "the F5 class's read (the group, and the group of its scene node)"},
    {0x4a021f, 2, "the object group's read"},
    {0x4a05ef, 2, "a group's hierarchy bound to its members"},
    {0x4ae330, 9, "the F4 class's read (the group's models and its parameters, the scene node's parameters)"},
    {0x48471d, 2, "a hierarchy's read"},
    {0x48432c, 5, "a hierarchy node's read"},
    {0x4a5c40, 1, "the clip's read"},
    {0x49cba6, 1, "the folder's read"},
    {0x4ae490, 1, "the scalar track's read"},
    {0x4ae520, 3, "the position tracks' read"},
    {0x4ae5b0, 2, "the rotation tracks' read"},
    {0x4ae640, 2, "the scale tracks' read"},
    {0x4ae6d0, 2, "the spline position tracks' read"},
    {0x4ae760, 2, "the spline rotation tracks' read"},
    {0x4a879c, 2, "a scalar key's read"},
    {0x4a9683, 8, "a position key's read"},
    {0x4aa59a, 8, "a rotation key's read"},
    {0x4ab4f6, 4, "a scale key's read"},
    {0x4ac57d, 8, "a spline position key's read"},
    {0x4ad83e, 10, "a spline rotation key's read"},
    {0x4a26d5, 12, "the track base's read"},
    {0x49b4e7, 12, "a controller's read"},
    {0x4a8124, 1, "the scalar track's keys built from the older layout"},
    {0x4a8fd0, 1, "the position track's copy's keys built from the older layout"},
    {0x4a9ed3, 1, "the rotation track's copy's keys built from the older layout"},
    {0x4aae38, 1, "the scale track's copy's keys built from the older layout"},
    {0x4abe08, 1, "the spline position track's copy's keys built from the older layout"},
    {0x4acecd, 1, "the spline rotation track's copy's keys built from the older layout"},
    {0x4ad53e, 2, "the spline rotation keys prepared (after either layout's read)"},
    {0x4a41e0, 1, "the scale track's path step given back with its controller"},
    {0x4a38d0, 2, "a step's pair of names destroyed (the read's own, then the step's)"},
    {0x4ae350, 2, "the F5 class's deleting destructor"},
    {0x4a5b70, 1, "the clip's deleting destructor"},
    {0x4ae420, 1, "the scalar track's deleting destructor"},
    {0x4ae4b0, 3, "the position tracks' deleting destructor"},
    {0x4ae540, 2, "the rotation tracks' deleting destructor"},
    {0x4ae5d0, 2, "the scale tracks' deleting destructor"},
    {0x4ae660, 2, "the spline position tracks' deleting destructor"},
    {0x4ae6f0, 2, "the spline rotation tracks' deleting destructor"},
};

// The nodes each scene builds from its archives and gives back, by routine: the group becomes the scene's
// instance (a NodeKind0) with its model tree (a root model node made by the instance and one model node for each
// of the hierarchy's four nodes, the view's mount and the backdrop among them, each bound and attached under its
// parent) and its
// children: three parameters (one of each value class, each bound to its description) and a scene node built
// from a group of two more. The clip
// becomes the animated node attached to the instance, with one parameter node for each of its twelve tracks,
// bound to the track, the first giving the clip's length. Every node is attached to its description by the Node
// part. The client's view node, a NodeKind5, is made by class name. Started as the instance attaches it, the
// animated node connects each parameter to the channel its track names on a model node, which refuses the copies
// of the older layout (their channels' occupants came first, with a priority as high). The played node's
// control plays the clip to its end; the end and the markers come as events to the client's two handlers. The
// close gives every node back to its class, which deletes it.
constexpr SceneRoutine kSceneNodes[] = {
    {0x48ab40, 1, "NodeKind0's create"},
    {0x48a400, 5, "ModelNode's create"},
    {0x489dc0, 1, "AnimatedNode's create"},
    {0x48b930, 1, "the scalar track's parameter created"},
    {0x48bfa0, 3, "the position tracks' parameters created"},
    {0x48c610, 2, "the rotation tracks' parameters created"},
    {0x48cca0, 2, "the scale tracks' parameters created"},
    {0x48d310, 2, "the spline position tracks' parameters created"},
    {0x48d980, 2, "the spline rotation tracks' parameters created"},
    {0x48e010, 2, "a float parameter created (the instance's, the scene node's)"},
    {0x48e680, 2, "a vector parameter created (the instance's, the scene node's)"},
    {0x48ed10, 1, "the instance's matrix parameter created"},
    {0x489740, 1, "the instance's scene node created"},
    {0x4998ca, 26, "the Node part's attach of each node (the view node's too)"},
    {0x48b280, 1, "NodeKind5's create (the client's view node)"},
    {0x492250, 1, "the view node's part built"},
    {0x497cf9, 1, "the view node made the scene's active object"},
    {0x49ae07, 17, "the parameter base's binding (a track parameter's to its track, a value parameter's init)"},
    {0x499f5a, 4, "a child added to the instance (three parameters and the scene node)"},
    {0x4a7228, 1, "the instance's tree root made and its tree walked"},
    {0x49ed2c, 1, "the tree visit of the group's hierarchy"},
    {0x49fccf, 4, "a hierarchy node's model node made"},
    {0x4a5e23, 5, "a model node bound (its engine model looked up)"},
    {0x4a6114, 4, "a model node attached under its parent"},
    {0x49efa6, 1, "the run attached to the instance"},
    {0x4a0a01, 1, "the animated node's clip bound"},
    {0x49b952, 2, "a scene node's members made (the clip's tracks, the group's parameters)"},
    {0x4a7aa2, 1, "the scalar parameter bound to its track"},
    {0x4a88cb, 3, "the position parameters bound to their tracks"},
    {0x4a97f3, 2, "the rotation parameters bound to their tracks"},
    {0x4aa738, 2, "the scale parameters bound to their tracks"},
    {0x4ab671, 2, "the spline position parameters bound to their tracks"},
    {0x4ac7d3, 2, "the spline rotation parameters bound to their tracks"},
    {0x4a7a53, 1, "the clip's length from its first track"},
    {0x49c5fc, 1, "the animated node started as the instance attaches it"},
    {0x49b287, 12, "a track parameter connected to its channel as its animated node starts"},
    {0x49afec, 12, "a track parameter's node and channel resolved (found by name under the instance's tree)"},
    {0x4a6598, 13, "a channel looked up by name on a track's model node (and the scale track's unknown step)"},
    {0x4a6653, 12, "a model node's channel offered a source (the hull's position three times)"},
    {0x49afc8, 12,
     "the priorities of a source and its channel's occupant compared (the hull's two position tracks, each copy and "
     "its occupant)"},
    {0x4a675a, 22, "a channel cleared (for a source of higher priority, as a parameter goes, each model node's three)"},
    {0x49b308, 19, "a parameter disconnected (as its children are cleared, or its channel as its node goes)"},
    {0x4a0ebb, 1, "the control's speed set by the client"},
    {0x4a1019, 1, "the control's loop count set by the client"},
    {0x480730, 1, "the end of the clip delivered to the client's end handler"},
    {0x480300, 3, "the clip's markers (its two and its scalar track's) delivered to the client's command handler"},
    {0x494a80, 1, "the instance's release"},
    {0x4948a0, 5, "a model node's release"},
    {0x4955d0, 1, "the animated node's clear"},
    {0x494a10, 1, "the scene node's clear"},
    {0x494e50, 12, "a track parameter's clear"},
    {0x48a9c0, 25, "a node given back to its class"},
    {0x494090, 2, "the float parameter's deleting destructor"},
    {0x4942c0, 2, "the vector parameter's deleting destructor"},
    {0x4954c0, 1, "SceneNode's deleting destructor"},
    {0x494490, 1, "the matrix parameter's deleting destructor"},
    {0x494a30, 1, "NodeKind0's deleting destructor"},
    {0x491170, 5, "ModelNode's deleting destructor"},
    {0x490f50, 1, "AnimatedNode's deleting destructor"},
    {0x494d10, 1, "the scalar parameter's deleting destructor"},
    {0x494f30, 3, "the position parameters' deleting destructor"},
    {0x494ff0, 2, "the rotation parameters' deleting destructor"},
    {0x4950b0, 2, "the scale parameters' deleting destructor"},
    {0x495170, 2, "the spline position parameters' deleting destructor"},
    {0x495230, 2, "the spline rotation parameters' deleting destructor"},
};
// The view node's placement; the model node's model matrix, its parent's model matrix and its own matrix.
constexpr uint32_t kViewPlaced = 0x49e4e3, kViewPlacedEntry = 0x4a5480, kModelMatrix = 0x4949d0,
                   kParentModelMatrix = 0x4949e0, kOwnMatrix = 0x4949c0;
// The instance's scale as a model node under the tree's root asks it: the scale word and the three factors.
constexpr uint32_t kScaleWord = 0x49fc2d, kScaleFactors = 0x49fc6a;
// The instance's update, which advances the attached animated node and then the model tree.
constexpr uint32_t kInstanceUpdate = 0x494b90, kAnimatedNodeAdvance = 0x4a0c50;
// The track parameters' evaluations, the position family's key search, the quaternion blends, the animated
// node's position and the camera's push.
constexpr uint32_t kScalarEvaluate = 0x4a7d49, kPositionEvaluate = 0x4a8b72, kRotationEvaluate = 0x4a9a9a,
                   kSplineScalarEvaluate = 0x4aa9df,
                   kSplinePositionEvaluate = 0x4ab918, kSplineRotationEvaluate = 0x4aca7a, kSlerp = 0x4aedc7,
                   kSquad = 0x4aef75, kClipPosition = 0x49c5ac, kPositionFindKeys = 0x4a89af, kPushCamera = 0x4a786c;

// A new campaign of the base game (the add-on is not installed): the campaign item prepares it with the
// opening-scene word set, and the unit screen's entry, finding mission number 1, opens the opening scene (kind 0)
// over the whole screen: the scene loads its one phase (the one entry's two archives: an object group and an
// animation clip), builds its instance with the model tree and the animated node, and plays the clip to its
// end. The scene then ends by itself: the screen closes it and opens the map page
// on the campaign's map. The map's place of code 51 is a step of the campaign played as a model scene of mode 1:
// a click selects it, a second click plays the scene (kind 1) in the unit screen's view, which ends as the
// first did and gives the map page back.
//
// The scene's clock is the host's, so the road sets its pace: the scene's time per millisecond (game data) is 0
// when the opening begins, so that its first frames, one of which the road takes, play the clip at time 0; then 2
// (units per millisecond) for a while, which carries the clip past its models' move and its markers into the long
// hold of their second pose (its times are then even numbers of units, whole milliseconds apart: every frame
// shows one of the two poses), and the road takes a second frame; then so much that the next frame ends the
// clip, and the map's scene at its first step. With the second frame the road reads the engine's camera.
std::string scene_road(uint32_t camera) {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " poke:" + kSceneTimeFactor +
           ",0 profile click:" + kCampaignButton + until_word(kModeCurrent, 2) + until_word(kSceneRunning, 1) +
           " frames:10 shot:scene_still poke:" + kSceneTimeFactor + ",40000000 wait:0.3 frames:5 shot:scene_moved" +
           " peek:" + hex_text(camera) + " peek:" + hex_text(camera + 4) + " peek:" + hex_text(camera + 8) +
           " poke:" + kSceneTimeFactor + ",49742400" + until_word(kUnitPage, 6) + " frames:25" +
           expect_word(kMissionByte, 1) +
           expect_word(kOpeningScene, 0) + expect_played_scene(0) + " move:" + kScenePlace + " frames:25 click:" +
           kScenePlace + until_word(kMapSelection, 51) + " frames:25 click:" + kScenePlace +
           until_word(kSceneKind, 1) + until_word(kSceneActive, 0) + until_word(kUnitPage, 6) + " frames:25" +
           expect_played_scene(1) + " peek:" + hex_text(kSceneClient) + " hits:400000 quit";
}

// The opening's frames: at time 0, and after the move: the hull with its turret on the sea of the scene's
// backdrop, under its sky. The scene pushes its view to the engine as the camera after its instance has handed
// the engine its models, so the frame of the move draws the hull moved and turned with the camera of the frame
// before: beside its first pose. From the next frame on the camera stands at the view's mount and the hull is
// drawn in the middle again, turned as the camera turned (the lancer's model takes its own orientation from its
// angles, not from the node's matrix). The full-size scene is drawn over its last frame without a clear, and its
// backdrop covers the whole screen at every frame, so no frame before shows through.
void expect_scene_pictures(const std::string& out, const std::string& prefix) {
    expect_reference_picture(out + "/scene_still.png", prefix + "model_scene_still.png");
    expect_reference_picture(out + "/scene_moved.png", prefix + "model_scene_moved.png");
}

void expect_scene_road(const RunResult& r, uint32_t camera) {
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    // Each scene opened, started and closed by the screen, its phase loaded and the next phase looked for.
    for (uint32_t routine : {kScenePageOpen, kScenePageClose, kSceneOpen, kSceneStart, kSceneClose, kClientLoad,
                             kClientRun})
        EXPECT_EQ(hits[routine], 2u) << hex_text(routine);
    EXPECT_EQ(hits[kLoadPhase], 4u);
    // Each scene's clip played over frames: the first frame of a phase starts the clock, so the end came at a
    // later one, after the instance had advanced the animated node.
    EXPECT_GE(hits[kSceneFrame], 4u);
    EXPECT_GE(hits[kInstanceUpdate], 2u);
    EXPECT_GE(hits[kAnimatedNodeAdvance], hits[kInstanceUpdate]);
    // At each update the model nodes ask the sources of their channels: each moves its key cursors to the clip's
    // time and evaluates its track there (each model's position, rotation and visibility), the rotations through
    // the quaternion blends; a position under the tree's root is moved by the clip's position.
    // The scene's update pushes its active object, the view node, to the engine as the camera.
    for (uint32_t routine : {kScalarEvaluate, kPositionEvaluate, kRotationEvaluate, kSplineScalarEvaluate,
                             kSplinePositionEvaluate, kSplineRotationEvaluate, kSlerp, kSquad, kClipPosition,
                             kPushCamera})
        EXPECT_GE(hits[routine], 2u) << hex_text(routine);
    EXPECT_GE(hits[kPositionFindKeys], 2u);
    // The client's view node is placed behind and above the scene's origin as the client is made, then at each
    // frame the client draws at the model matrix of its view's mount, found by name in the instance's tree: the
    // mount's own matrix times its parent's model matrix, that of the hull, which is the hull's own matrix times
    // the model matrix of the tree's root, the identity. The view node's table reaches the placement through the
    // transform node's entry.
    EXPECT_GT(hits[kViewPlaced], 2u);
    EXPECT_EQ(hits[kViewPlacedEntry], hits[kViewPlaced]);
    EXPECT_EQ(hits[kModelMatrix], 3 * (hits[kViewPlaced] - 2));
    EXPECT_EQ(hits[kParentModelMatrix], 2 * (hits[kViewPlaced] - 2));
    EXPECT_EQ(hits[kOwnMatrix], 2 * (hits[kViewPlaced] - 2));
    // The hull, the one model node under the tree's root, scales its position by the instance's scale at each
    // update: the scale word (0, the position kept whole) and the factors (1, 1, 1).
    EXPECT_GE(hits[kScaleWord], 2u);
    EXPECT_EQ(hits[kScaleFactors], hits[kScaleWord]);
    // The load read the entry's two archives, and the close gave their objects back.
    EXPECT_GE(hits[kObjectListRead], 2u);
    for (const SceneRoutine& step : kSceneObjects) EXPECT_EQ(hits[step.address], 2 * step.per_scene) << step.what;
    for (const SceneRoutine& step : kSceneNodes) EXPECT_EQ(hits[step.address], 2 * step.per_scene) << step.what;
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    EXPECT_NE(words[kSceneClient], 0u);
    // After the move the camera stands at the view's mount, which turned with the hull: the hull at (60, 10, 0)
    // turned an eighth, the mount 260 behind it and 60 above, in the engine's units.
    EXPECT_EQ(static_cast<int32_t>(words[camera]), -3963);
    EXPECT_EQ(static_cast<int32_t>(words[camera + 4]), -5563);
    EXPECT_EQ(static_cast<int32_t>(words[camera + 8]), 1920);
}

TEST_F(WholeRun, ANewCampaignOpensOnItsOpeningScene) {
    RunResult r = run(scene_road(kCameraPosition[0]));
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_scene_road(r, kCameraPosition[0]);
    expect_scene_pictures(out_folder(), "");
}

// The same road in the 3dfx build, Glide drawn by the processor: the scenes' full-size frames go through the
// display's end and new beginning around the engine's drawing. The full-size scene is not cleared between its
// frames, and a frame of the 3dfx display that starts without drawing starts from the last picture drawn with 3D,
// not from the 2D pictures shown since; the scene's backdrop covers the whole screen, so the pictures show the
// software build's scene (the hull's striped top filtered by the 3dfx texture path).
TEST_F(WholeRun, TheModelScenesInThe3dfxBuild) {
    RunResult r = run(scene_road(kCameraPosition[1]), "--renderer=Glide --scale=1",
                      std::string(kHeadless) + " RECOMP_GLIDE=cpu");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_scene_road(r, kCameraPosition[1]);
    expect_scene_pictures(out_folder(), "glide_");
}

}  // namespace
}  // namespace whole_run
