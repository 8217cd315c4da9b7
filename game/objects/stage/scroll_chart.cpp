// The collection chart of the pause map: painted into the map surface at the end of every map
// surface pass, one icon for every collectible found (trash boxes and the four kinds of stage
// items by stage, gem blocks, skills, special items and extra actions), with the collector's
// achievement once 60 icons show. It ends the pass by making the screen the drawing target.
#include <array>

#include "game/objects/stage/Scroll.h"

namespace
{
// The chart icons, 32 frames of 8 x 8 pixels at a 9-pixel pitch.
constexpr int CHART_SPRITE = 213;
constexpr int CHART_PITCH = 9;
constexpr int CHART_LEFT = 62;
constexpr int CHART_TOP = 106;
constexpr int CHART_STAGES = 5;
// The first row of the trash boxes, below the four stage item rows.
constexpr int CHART_TRASH_TOP = 142;
constexpr int CHART_TRASH_FRAME = 4;
constexpr int CHART_ACHIEVEMENT_ICONS = 60;
constexpr const char* CHART_ACHIEVEMENT = "morvane_21";

constexpr GameVariable CHART_TRASH_BOX_LISTS[CHART_STAGES] = {
    VAR_gomibako_list0, VAR_gomibako_list1, VAR_gomibako_list2, VAR_gomibako_list3, VAR_gomibako_list4};

// The four stage items of stage s are the progress entries base + s, one row each.
struct ChartStageRow
{
    int base;
    int frame;
    int y;
};
constexpr ChartStageRow CHART_STAGE_ROWS[] = {{20, 0, 106}, {40, 1, 115}, {60, 2, 124}, {70, 3, 133}};

// A column of single entries: entry base + k shows frame firstFrame + k at row k.
struct ChartColumn
{
    int x;
    int base;
    int firstFrame;
    int count;
};
constexpr ChartColumn CHART_GEMS = {107, 250, 5, 7};
constexpr ChartColumn CHART_SPECIAL_ITEMS = {125, 90, 19, 7};
constexpr ChartColumn CHART_EXTRA_ACTIONS = {134, 80, 26, 6};
// The skill column: skill ids in the order of its rows.
constexpr int CHART_SKILL_X = 116;
constexpr int CHART_SKILL_FRAME = 12;
constexpr std::array<int, 7> CHART_SKILL_ORDER = {2, 3, 4, 1, 5, 6, 7};

GameValue Text(CInstance* self, CInstance* other, const GameValue& value)
{
    return Game_Call(self, other, FN_string, value);
}

GameValue Length(CInstance* self, CInstance* other, const GameValue& array)
{
    return Game_Call(self, other, FN_array_length_1d, array);
}

GameValue Progress(int index)
{
    return Game_Element(Game_Global(VAR_save_temp), index);
}

} // namespace

void Scroll_DrawCollectionChart(CInstance* self, CInstance* other)
{
    int icons = 0;
    auto icon = [&](int frame, int x, int y)
    {
        Game_Call(self, other, FN_draw_sprite, CHART_SPRITE, frame, x, y);
        ++icons;
    };

    // The found trash boxes hold the texts of their ids; a list that is not an array holds
    // none found.
    const GameValue found = Game_Global(VAR_extra_array_A);
    const int foundCount = found.Kind() == ValueKind::Array ? Length(self, other, found).Int() : 0;
    for (int s = 0; s < CHART_STAGES; ++s)
    {
        const int x = CHART_LEFT + CHART_PITCH * s;
        const GameValue boxes = Game_Var(self, CHART_TRASH_BOX_LISTS[s]);
        const int boxCount = Length(self, other, boxes).Int();
        for (int t = 0; t < boxCount; ++t)
        {
            const GameValue box = Text(self, other, Game_Element(boxes, t));
            for (int k = 0; k < foundCount; ++k)
                if (box == Text(self, other, Game_Element(found, k)))
                {
                    icon(CHART_TRASH_FRAME, x, CHART_TRASH_TOP + CHART_PITCH * t);
                    Game_Call(self, other, FN_show_debug_message, "gomibako");
                }
        }
        for (const ChartStageRow& row : CHART_STAGE_ROWS)
            if (Progress(row.base + s) == Text(self, other, row.base + s)) icon(row.frame, x, row.y);
    }

    // The gem blocks keep their entries as numbers.
    for (int k = 0; k < CHART_GEMS.count; ++k)
        if (Game_Script(psl_Script_string_to_round, self, other, Progress(CHART_GEMS.base + k)) ==
            CHART_GEMS.base + k)
            icon(CHART_GEMS.firstFrame + k, CHART_GEMS.x, CHART_TOP + CHART_PITCH * k);

    // Skills: an id held twice shows twice; an element that is no number is no skill.
    const GameValue skills = Game_Global(VAR_skill);
    const int skillCount = Length(self, other, skills).Int();
    for (int i = 0; i < skillCount; ++i)
    {
        const GameValue skill = Game_Element(skills, i);
        if (!skill.IsNumber()) continue;
        const GameValue rounded = Game_Call(self, other, FN_round, skill);
        for (size_t q = 0; q < CHART_SKILL_ORDER.size(); ++q)
            if (rounded == CHART_SKILL_ORDER[q])
                icon(CHART_SKILL_FRAME + static_cast<int>(q), CHART_SKILL_X,
                     CHART_TOP + CHART_PITCH * static_cast<int>(q));
    }

    for (const ChartColumn& column : {CHART_SPECIAL_ITEMS, CHART_EXTRA_ACTIONS})
        for (int k = 0; k < column.count; ++k)
            if (Progress(column.base + k) == Text(self, other, column.base + k))
                icon(column.firstFrame + k, column.x, CHART_TOP + CHART_PITCH * k);

    if (icons >= CHART_ACHIEVEMENT_ICONS) Game_Script(psl_Script_ach_send, self, other, CHART_ACHIEVEMENT);
    Game_Call(self, other, FN_surface_reset_target);
}
