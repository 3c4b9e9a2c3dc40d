#include "game/machine/StartUp.h"

#include "game/base/BuildDef.h"
#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PlayerColor.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/TrackMap.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/machine/Quorvex.h"
#include "game/machine/cGame.h"
#include "game/race/Objective.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/BitmapFont.h"
#include "platform/app/MIDletRegistry.h"
#include "runtime/Class.h"
#include "runtime/StaticClass.h"

#include <cstdint>
#include <mutex>

namespace {

// StaticClass::init runs the registered initialisers by step, then by place inside the step, and
// initialisers of the same place in the order they were registered.
struct Step {
    int32_t step;
    int32_t order;
    StaticClass::Initializer initializer;
};

// The game's static initialisers in running order. The class library's own sit between them:
// System's standard streams at 7.5, Boolean's TRUE and FALSE at 7.6, the current Runtime at 10.0.
constexpr Step kSteps[] = {
    { 1, 1, &BuildDef::staticInit },                          // frame step limit, fixed-point shift, visible rows
    { 2, 1, &ASprite::staticInit },                           // sprite scratch buffers and transform tables
    { 3, 1, &CoreMaths::initMathConstants },                  // fixed-point one and half, angle constants
    { 3, 2, &GameTables::initTextTables },                    // screen size, HUD gauge steps, text encoding, loading hints
    { 3, 3, &GameTables::initSceneryTables },                 // sky, terrain and ramp colours, lighting per route
    { 3, 4, &GameTables::initMenuTables },                    // main menu items, option texts, music list, state lists
    { 3, 5, &Career::initCareerTables },                      // career menu values, score rows, statistics pages
    { 3, 6, &GameTables::initTrickTables },                   // trick keys, axes and animations
    { 3, 7, &GameTables::initObjectiveTables },               // objective kinds, event goals and objectives
    { 3, 8, &GameTables::initScalars },                       // key state and the race and option start flags
    { 3, 8, &SceneSelection::initDefaultScene },              // the first race rides the default scene
    { 3, 9, &TrackMap::initTrackMap },                        // the track map's intro key
    { 3, 10, &GameTables::initBackBuffer },                   // the 640 x 480 back buffer and its graphics
    { 3, 40, &RenderStatics::initRenderStatics },             // curve look-ahead, the track painter's triangle buffers
    { 3, 41, &SceneLayerStatics::initSceneLayerStatics },     // sky on, HUD pulse, HUD text buffers
    { 4, 1, &Util::initCareerSaveLayout },                    // save record offsets for the career's events
    { 4, 2, &SaveRecord::initSaveTables },                    // the default save image, in the layout above
    { 5, 1, &Util::staticInit },                              // fixed-point times, touch points, table texts, sound channels
    { 5, 2, &cEntity::staticInit },                           // rider turning, rail and camera constants
    { 5, 3, &PlayerColor::staticInit },                       // rider colour tables
    { 6, 4, &TrickScoring::initTrickScoring },                // trick names, race record, combo timeout
    { 7, 1, &Game::staticInit },                              // race sequences, speeds and timings
    { 7, 2, &Util::initFixedPoint },                          // angle shift, fixed-point one and half
    { 7, 3, &Util::initColourTables },                        // colour choices of every rider part
    { 7, 4, &Vantor::staticInit },                            // opponent carving and turning tables
    { 7, 7, &Bazaro::staticInit },                            // the promotion screen's colours and layout
    { 8, 1, &Util::initDerivedConstants },                    // constants derived from the fixed-point ones
    { 9, 1, &HalvixPlayer::staticInit },                      // the sound queue's channel count
    { 10, 2, &Entity::staticInit },                           // rider physics limits and speeds
    { 10, 4, &RaceStatics::initRaceStatics },                 // slope ranges and gravity from the race constants
    { 10, 4, &RaceProgressStatics::initMenuAttract },         // attract mode on until the main menu's first choice
    { 11, 1, &ASpriteInstance::staticInit },                  // animation tick length and start table
};

// The game's classes that the runtime allocates and traces.
template<typename T>
void bindClass()
{
    tolv::ClassRegistrar::forClass<T>({ T::kClassId });
}

void registerOnce()
{
    bindClass<ASprite>();
    bindClass<ASpriteInstance>();
    bindClass<BitmapFont>();
    bindClass<cEntity>();
    bindClass<Objective>();
    bindClass<HalvixPlayer>();
    bindClass<Bazaro>();
    bindClass<cGame>();
    bindClass<Quorvex>();

    // The platform always creates the game's MIDlet under this name (Application::kGameMidletClass).
    MIDletRegistry::add(u"Quorvex", &Quorvex::create);

    for (const Step& step : kSteps)
        StaticClass::registerInitializer(step.step, step.order, step.initializer);
}

}

void StartUp::registerGame()
{
    static std::once_flag once;
    std::call_once(once, registerOnce);
}
