#include "game/race/RaceProgressLinks.h"

#include "game/core/Career.h"
#include "game/core/GameTables.h"
#include "game/core/cGame.h"
#include "game/core/seams/RaceSeam.h"
#include "game/race/Objective.h"
#include "game/race/cEntity.h"

void RaceProgressLinks::checkRaceObjectives()
{
    ObjectArray* list = Career::objectives;
    BoolArray* flags = Career::objectiveNewFlags;
    cEntity* player = cGame::player;
    for (int32_t i = 0; list && i < Objective::kCount && i < list->count(); ++i) {
        Object* object = list->get(i);
        if (!object || object->classId != Objective::kClassId)
            continue;
        Objective* o = static_cast<Objective*>(object);
        if (o->achieved)
            continue;
        o->updateKind14(player);
        bool now = o->update(player);
        if (flags && i < flags->count())
            flags->set(i, now ? 1 : 0);
    }
}

void RaceProgressLinks::wireCoreSeam()
{
    RaceSeam::Hooks& r = RaceSeam::hooks();
    r.setTrickRecording = [](bool on) { cGame::comboRecording = on ? 1 : 0; };
    r.recordComboKey = [](int32_t key) { cGame::recordComboKey(key); };
    r.clearComboKeys = [] { cGame::clearComboKeys(); };
    r.objectivesExist = [] { return Career::objectives != nullptr; };
    r.checkRaceObjectives = [] { checkRaceObjectives(); };
    r.updateObjectives = [] { cGame::updateObjectives(); };
}
