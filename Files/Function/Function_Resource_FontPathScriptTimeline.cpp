// Font, path, script and timeline built-ins.
#include "Files/Function/Function_Resource.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Instr.h"
#include "Files/Font/Font_Class.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

namespace
{

using V = ScriptValue;
using I = CInstance;

using namespace resource_values;

using Builtin = void (*)(V*, I*, I*, int, V*);

// The built-in with a count check in front: a call that passes fewer values than the built-in
// reads reports the wrong count and does nothing, so no value past the passed ones is read.
template <int Needed, Builtin Body> void Counted(V* r, I* self, I* other, int argc, V* a)
{
    // The body is a template argument, so each row gets a plain function with the built-in
    // signature and the bodies need no check of their own. Counted<6, FontAdd> called with five
    // values ends here, before a[5] could be read.
    if (!Function_ArgsPassed(argc, Needed)) return;
    Body(r, self, other, argc, a);
}

// ---- Fonts ----------------------------------------------------------------------------------

void FontExists(V* r, I*, I*, int, V* a)
{
    Real(r, Font_Exists(Int(a, 0)) ? 1 : 0);
}
// Registered under two script names, font_get_name and font_name.
void FontGetName(V* r, I*, I*, int, V* a)
{
    Text(r, Font_GetName(Int(a, 0)));
}
void FontGetFontName(V* r, I*, I*, int, V* a)
{
    const CFontPN* font = Font_Get(Int(a, 0));
    // A missing font gives the empty text, the same answer Text makes of a null name.
    Text(r, font ? font->GetFontName() : "");
}
void FontGetSize(V* r, I*, I*, int, V* a)
{
    const CFontPN* font = Font_Get(Int(a, 0));
    // A missing font has size 0, whereas the first and last character below answer -1, since 0
    // could be a real character there.
    Real(r, font ? font->GetSize() : 0);
}
void FontGetBold(V* r, I*, I*, int, V* a)
{
    const CFontPN* font = Font_Get(Int(a, 0));
    // A missing font and one that is not bold give the same 0; font_exists tells them apart. The
    // italic flag works alike.
    Real(r, font && font->GetBold() ? 1 : 0);
}
void FontGetItalic(V* r, I*, I*, int, V* a)
{
    const CFontPN* font = Font_Get(Int(a, 0));
    Real(r, font && font->GetItalic() ? 1 : 0);
}
void FontGetFirst(V* r, I*, I*, int, V* a)
{
    const CFontPN* font = Font_Get(Int(a, 0));
    Real(r, font ? font->GetFirst() : -1);
}
void FontGetLast(V* r, I*, I*, int, V* a)
{
    const CFontPN* font = Font_Get(Int(a, 0));
    Real(r, font ? font->GetLast() : -1);
}
// The values are converted in argument order (a call's own arguments would be converted in
// whatever order the compiler picks), so that a type error names the first wrong argument.
void FontAdd(V* r, I*, I*, int, V* a)
{
    const char* file = Arg_GetString(a, 0);
    const float size = Float(a, 1);
    const bool bold = Arg_GetBool(a, 2), italic = Arg_GetBool(a, 3);
    // Declarators in one declaration are initialised from left to right, so putting two
    // conversions on a line keeps the argument order.
    const int32_t first = Int(a, 4), last = Int(a, 5);
    Real(r, Font_Add(file, size, bold, italic, first, last));
}
// The sprite check of the font-making built-ins; false (after the report) when it is missing.
// They check again after converting their later arguments: a script object's valueOf or
// toString run by a conversion may delete the sprite, which then counts as missing.
bool FontSpriteExists(V* r, int32_t sprite)
{
    // The report and the result are both made here, so a caller that gets false only has to
    // return.
    if (Sprite_Exists(sprite)) return true;
    Error_ReportAction("Trying to create font from non-existing sprite.", false);
    Real(r, -1);
    return false;
}
void FontAddSprite(V* r, I*, I*, int, V* a)
{
    const int32_t sprite = Int(a, 0);
    // With the sprite missing from the start, the later arguments are not converted and none of
    // their type errors show up.
    if (!FontSpriteExists(r, sprite)) return;
    const int32_t first = Int(a, 1);
    const bool proportional = Arg_GetBool(a, 2);
    const int32_t separation = Int(a, 3);
    // Nothing is converted between this check and the call below, so a sprite found here is still
    // there when the font is made from it.
    if (!FontSpriteExists(r, sprite)) return;
    Real(r, Font_AddSprite(sprite, first, proportional, separation));
}
void FontAddSpriteExt(V* r, I*, I*, int, V* a)
{
    const int32_t sprite = Int(a, 0);
    if (!FontSpriteExists(r, sprite)) return;
    // The characters come as a text here, where FontAddSprite takes the number of the first one;
    // the checks are the same.
    const char* glyphs = Arg_GetString(a, 1);
    const bool proportional = Arg_GetBool(a, 2);
    const int32_t separation = Int(a, 3);
    if (!FontSpriteExists(r, sprite)) return;
    Real(r, Font_AddSpriteExt(sprite, glyphs, proportional, separation));
}
// The sprite check of both replacing built-ins, made before and after the later arguments are
// converted (as FontSpriteExists); false when the sprite is missing.
bool FontReplaceSpriteExists(V* r, int32_t sprite)
{
    if (Sprite_Exists(sprite)) return true;
    Error_ReportAction("Trying to replace font from non-existing sprite.", false);
    // The replacing built-ins answer with a flag, so failure is 0 here and not the -1 of the
    // adding ones.
    Real(r, 0);
    return false;
}
// The checks both replacing built-ins make first; false when the sprite is missing.
bool FontReplaceChecks(V* r, int32_t font, int32_t sprite)
{
    // A missing font is reported but does not end the call; only the sprite decides the return
    // value. With both missing, the script gets two reports, the font's first.
    if (!Font_Exists(font)) Error_ReportAction("Trying to replace non-existing font.", false);
    return FontReplaceSpriteExists(r, sprite);
}
void FontReplaceSprite(V* r, I*, I*, int, V* a)
{
    const int32_t font = Int(a, 0), sprite = Int(a, 1);
    // Only the first round goes through FontReplaceChecks. The second, below, asks for the sprite
    // alone, so that a missing font is not reported twice.
    if (!FontReplaceChecks(r, font, sprite)) return;
    const int32_t first = Int(a, 2);
    const bool proportional = Arg_GetBool(a, 3);
    const int32_t separation = Int(a, 4);
    if (!FontReplaceSpriteExists(r, sprite)) return;
    Real(r, Font_ReplaceSprite(font, sprite, first, proportional, separation) ? 1 : 0);
}
void FontReplaceSpriteExt(V* r, I*, I*, int, V* a)
{
    const int32_t font = Int(a, 0), sprite = Int(a, 1);
    if (!FontReplaceChecks(r, font, sprite)) return;
    const char* glyphs = Arg_GetString(a, 2);
    const bool proportional = Arg_GetBool(a, 3);
    const int32_t separation = Int(a, 4);
    if (!FontReplaceSpriteExists(r, sprite)) return;
    Real(r, Font_ReplaceSpriteExt(font, sprite, glyphs, proportional, separation) ? 1 : 0);
}
void FontDelete(V* r, I*, I*, int, V* a)
{
    const int32_t font = Int(a, 0);
    // The check comes first so that the script gets a report; the flag from Font_Delete on its own
    // would give a 0 with no message.
    if (!Font_Exists(font))
    {
        Error_ReportAction("Trying to delete non-existing font.", false);
        Real(r, 0);
        return;
    }
    Real(r, Font_Delete(font) ? 1 : 0);
}
void FontAddEnableAa(V*, I*, I*, int, V* a)
{
    // A global that holds until it is set again; FontAddGetEnableAa reads it back, and the call
    // itself sets no result.
    FontAddAntiAlias = Arg_GetBool(a, 0);
}
void FontAddGetEnableAa(V* r, I*, I*, int, V*)
{
    Real(r, FontAddAntiAlias ? 1 : 0);
}
void FontSetDynamicTextureSize(V*, I*, I*, int, V* a)
{
    // The number is stored as given, and FontGetDynamicTextureSize returns the same field.
    BuiltinGlobals.fontTexturePageSize = Int(a, 0);
}
void FontGetDynamicTextureSize(V* r, I*, I*, int, V*)
{
    Real(r, BuiltinGlobals.fontTexturePageSize);
}
void FontSetCacheSize(V* r, I*, I*, int, V*)
{
    // The arguments are ignored and the answer is always 0, which is why its row has no count
    // check.
    Real(r, 0);
}

// ---- Scripts --------------------------------------------------------------------------------

void ScriptExists(V* r, I*, I*, int, V* a)
{
    Real(r, Script_Exists(Int(a, 0)) ? 1 : 0);
}
void ScriptGetName(V* r, I*, I*, int, V* a)
{
    Text(r, Script_GetName(Int(a, 0)));
}
void ScriptGetText(V* r, I*, I*, int, V* a)
{
    // GetText hands over a buffer that the caller has to free. A missing script leaves the pointer
    // null, which Text turns into the empty text.
    const CScript* script = Script_Get(Int(a, 0));
    char* text = script ? script->GetText() : nullptr;
    // Has to come before the Free below, because the result string is made from this buffer.
    Text(r, text);
    MemoryManager::Free(text);
}

// script_execute with a method or function value (collector on): the bound script or built-in,
// or the function's own body, runs with the acting instance as self and the remaining
// arguments. True when argument 0 was one.
bool ExecuteMethod(V* r, I* self, I* other, int argc, V* a)
{
    // The kind is tested before obj is looked at, since obj means something only for an object
    // value. False sends ScriptExecute on to treat argument 0 as a script index.
    if (!GC_Enabled || a[0].Kind() != ValueKind::Object || !a[0].obj) return false;
    auto* method = dynamic_cast<CScriptRef*>(a[0].obj);
    // Other script objects fail the cast and are not methods; they too fall back to being
    // converted to an index.
    if (!method) return false;
    const int32_t id = method->functionId;
    // Ids in this half-open range stand for scripts, and the index is the distance from the base:
    // VM_CALL_SCRIPT_BASE + 7 runs script 7. Other ids are left to the branches below.
    if (id >= VM_CALL_SCRIPT_BASE && id < VM_CALL_SCRIPT_EXECUTE)
    {
        // Every value after the function reaches the script (the cap of 15 is the script
        // index's alone); the rare longer call takes its copies from the heap.
        const int n = argc - 1;
        // Sixteen copies fit on the stack. With argc 17, n is 16 and the stack array serves; with
        // argc 18, n is 17 and the vector takes over, which is otherwise empty.
        V onStack[16];
        std::vector<V> onHeap(n > 16 ? static_cast<size_t>(n) : 0);
        V* const copies = n > 16 ? onHeap.data() : onStack;
        // The + 1 leaves out the function value itself, so the script's first argument is a[1].
        for (int i = 0; i < n; ++i)
            ScriptValue::CopyConstruct(&copies[i], &a[i + 1]);
        V temporary;
        // Starts as Undefined, so that the result has a valid kind even if the script sets none.
        ScriptValue_SetKind(&temporary, ValueKind::Undefined);
        // Script_Perform releases the copies.
        Script_Perform(id - VM_CALL_SCRIPT_BASE, self, other, n, &temporary, copies);
        // The old value of the result is released only after the script has run, and before it is
        // overwritten; without the release, whatever it held would be lost.
        ScriptValue_Release(r);
        *r = temporary;
    }
    else if (method->nativeFunction)
    {
        // A built-in's row is the running built-in during its call, so that its reports name it.
        BuiltinFunctionEntry* const saved = CurrentBuiltin;
        // The id alone is not enough: the row is taken only if it lies inside the table and holds
        // this very function. Otherwise CurrentBuiltin stays as it was, and reports name the
        // built-in that was already running.
        if (id >= 0 && id < BuiltinFunctionCount && BuiltinFunctions[id].function == method->nativeFunction)
            CurrentBuiltin = &BuiltinFunctions[id];
        // The built-in sees the call as if it had been made directly, without the function value
        // in front.
        method->nativeFunction(r, self, other, argc - 1, a + 1);
        // Put back so that a later report from the caller names the caller again.
        CurrentBuiltin = saved;
    }
    else
        // A function object of the script-object runtime: one made of a script or bound to
        // another function.
        JS_Call(self, r, method, argc - 1, argc > 1 ? a + 1 : nullptr);
    // True means that the value was a method and has been dealt with, not that its call succeeded.
    return true;
}

void ScriptExecute(V* r, I* self, I* other, int argc, V* a)
{
    // The row has no Counted wrapper because the number of arguments is open; this check is what
    // makes reading a[0] valid.
    if (argc < 1) return;
    // Tried before the conversion below, because a method value is an object and not an index.
    if (ExecuteMethod(r, self, other, argc, a)) return;
    const int32_t index = Int(a, 0);
    // A missing script is reported and the result left as it was.
    if (!Script_Exists(index))
    {
        Error_ReportAction("Trying to execute non-existing script.", false);
        return;
    }
    // At most 15 arguments reach the script; the rest are dropped.
    const int n = std::min(argc, 16) - 1;
    // One place more than can be used: 20 values passed give min(20, 16) - 1 = 15, so a[1] to
    // a[15] are copied. A call with the index alone gives n = 0 and copies nothing.
    V copies[16];
    for (int i = 0; i < n; ++i)
        ScriptValue::CopyConstruct(&copies[i], &a[i + 1]);
    V temporary;
    ScriptValue_SetKind(&temporary, ValueKind::Undefined);
    // The count is a global that belongs to the running code. It is saved and put back around the
    // call so that the caller still finds its own count after a nested script_execute.
    const int32_t savedCount = VM_ArgumentCount;
    VM_ArgumentCount = n;
    // Script_Perform releases the copies.
    const bool ran = Script_Perform(index, self, other, n, &temporary, copies);
    VM_ArgumentCount = savedCount;
    // Both conditions are needed: a failed run without a pending error has no text to report. The
    // result is handed over below in either case.
    if (!ran && RuntimeErrorPending) Error_ReportAction(VM_GetPendingErrorText(), false);
    // Done after the run, so the old result stays intact while the script executes.
    ScriptValue_Release(r);
    *r = temporary;
}

// ---- Paths ----------------------------------------------------------------------------------

void PathExists(V* r, I*, I*, int, V* a)
{
    Real(r, Path_Exists(Int(a, 0)) ? 1 : 0);
}
// Also registered as path_name.
void PathGetName(V* r, I*, I*, int, V* a)
{
    Text(r, Path_GetName(Int(a, 0)));
}
void PathGetLength(V* r, I*, I*, int, V* a)
{
    const CPath* path = Path_Get(Int(a, 0));
    // Numbers of a missing path are -1 throughout these getters, while flags such as closed are 0.
    Real(r, path ? path->GetLength() : -1);
}
// The built-ins that take more than the path convert every argument before they look the path
// up: a script object's valueOf or toString, run by a conversion, may delete the path.
void PathGetTime(V* r, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    const float speed = Float(a, 1);
    // Looked up after both conversions, and nothing that could run a script stands between here
    // and the use of the pointer.
    const CPath* path = Path_Get(index);
    // The path's time is scaled by the given speed: a time of 2.5 with speed 4 gives 10.
    Real(r, path ? static_cast<double>(path->GetTime() * speed) : -1);
}
void PathGetKind(V* r, I*, I*, int, V* a)
{
    const CPath* path = Path_Get(Int(a, 0));
    Real(r, path ? path->GetKind() : -1);
}
void PathGetClosed(V* r, I*, I*, int, V* a)
{
    const CPath* path = Path_Get(Int(a, 0));
    // An open path and a missing one both give 0.
    Real(r, path && path->GetClosed() ? 1 : 0);
}
void PathGetPrecision(V* r, I*, I*, int, V* a)
{
    const CPath* path = Path_Get(Int(a, 0));
    Real(r, path ? path->GetPrecision() : -1);
}
void PathGetNumber(V* r, I*, I*, int, V* a)
{
    const CPath* path = Path_Get(Int(a, 0));
    Real(r, path ? path->GetNumber() : -1);
}
// One body serves the x, y and speed built-ins: the member pointer in the template argument picks
// the field of the point. A further field needs only a new row in the table.
template <float PathPoint::* Field> void PathGetPoint(V* r, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0), n = Int(a, 1);
    const CPath* path = Path_Get(index);
    Real(r, path ? static_cast<double>(path->GetPoint(n).*Field) : -1);
}
// The same idea with a pointer to a const getter: the position along the path is converted once
// and passed to GetX, GetY or GetSpeed.
template <float (CPath::*Getter)(float) const> void PathGetAt(V* r, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    const float fraction = Float(a, 1);
    const CPath* path = Path_Get(index);
    Real(r, path ? static_cast<double>((path->*Getter)(fraction)) : -1);
}

// The editing built-ins do nothing for a missing path.
void PathSetKind(V*, I*, I*, int, V* a)
{
    // The order matters: index, then value, then the look-up, so that the pointer is fetched after
    // the last conversion.
    const int32_t index = Int(a, 0), kind = Int(a, 1);
    if (CPath* path = Path_Get(index)) path->SetKind(kind);
}
void PathSetClosed(V*, I*, I*, int, V* a)
{
    if (CPath* path = Path_Get(Int(a, 0))) path->SetClosed(Arg_GetBool(a, 1));
}
void PathSetPrecision(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0), precision = Int(a, 1);
    if (CPath* path = Path_Get(index)) path->SetPrecision(precision);
}
void PathAdd(V* r, I*, I*, int, V*)
{
    // Takes no arguments, and the number from Path_Add goes straight back to the script.
    Real(r, Path_Add());
}
void PathDuplicate(V* r, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    // Checked here for the sake of the report; Path_Duplicate is not called for a missing path.
    if (!Path_Exists(index))
    {
        Error_ReportAction("Trying to duplicate non-existing path.", false);
        Real(r, 0);
        return;
    }
    Real(r, Path_Duplicate(index));
}
void PathAssign(V*, I*, I*, int, V* a)
{
    const int32_t destination = Int(a, 0), source = Int(a, 1);
    // There is no separate check of the two paths: any failure of Path_Assign leads to this one
    // report, which does not say which path was at fault.
    if (!Path_Assign(destination, source)) Error_ReportAction("Error assigning a path.", false);
}
void PathAppend(V*, I*, I*, int, V* a)
{
    const int32_t destinationIndex = Int(a, 0), otherIndex = Int(a, 1);
    // The destination is checked first, so with both paths missing only its message appears. Each
    // failure ends the call before anything is appended.
    CPath* destination = Path_Get(destinationIndex);
    if (!destination)
    {
        Error_ReportAction("Appending to non-existing path.", false);
        return;
    }
    const CPath* other = Path_Get(otherIndex);
    if (!other)
    {
        Error_ReportAction("Appending a non-existing path.", false);
        return;
    }
    destination->Append(other);
}
void PathDelete(V* r, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    // A missing path gives a report and 0; an existing one gives the outcome of Path_Delete as 1
    // or 0.
    if (!Path_Exists(index))
    {
        Error_ReportAction("Trying to delete non-existing path.", false);
        Real(r, 0);
        return;
    }
    Real(r, Path_Delete(index) ? 1 : 0);
}
void PathAddPoint(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    // Converted left to right in one declaration, so the first wrong value among x, y and speed is
    // the one named.
    const float x = Float(a, 1), y = Float(a, 2), speed = Float(a, 3);
    if (CPath* path = Path_Get(index)) path->AddPoint(x, y, speed);
}
void PathInsertPoint(V*, I*, I*, int, V* a)
{
    // Here the point number sits between the path and the coordinates, so these begin at argument
    // 2, not at 1 as in PathAddPoint.
    const int32_t index = Int(a, 0), n = Int(a, 1);
    const float x = Float(a, 2), y = Float(a, 3), speed = Float(a, 4);
    if (CPath* path = Path_Get(index)) path->InsertPoint(n, x, y, speed);
}
void PathChangePoint(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0), n = Int(a, 1);
    const float x = Float(a, 2), y = Float(a, 3), speed = Float(a, 4);
    // Takes the same five arguments as the insertion, but alters point n in place of adding one.
    if (CPath* path = Path_Get(index)) path->ChangePoint(n, x, y, speed);
}
void PathDeletePoint(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0), n = Int(a, 1);
    if (CPath* path = Path_Get(index)) path->DeletePoint(n);
}
void PathClearPoints(V*, I*, I*, int, V* a)
{
    // Works on the path's points only; the path keeps its index and can be filled again, unlike
    // after PathDelete.
    if (CPath* path = Path_Get(Int(a, 0))) path->Clear();
}
void PathReverse(V*, I*, I*, int, V* a)
{
    if (CPath* path = Path_Get(Int(a, 0))) path->Reverse();
}
void PathMirror(V*, I*, I*, int, V* a)
{
    if (CPath* path = Path_Get(Int(a, 0))) path->Mirror();
}
void PathFlip(V*, I*, I*, int, V* a)
{
    if (CPath* path = Path_Get(Int(a, 0))) path->Flip();
}
void PathRotate(V*, I*, I*, int, V* a)
{
    // With a second argument the look-up has to wait for its conversion; the one-argument edits
    // above can do both in one expression.
    const int32_t index = Int(a, 0);
    const float degrees = Float(a, 1);
    if (CPath* path = Path_Get(index)) path->Rotate(degrees);
}
void PathRescale(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    const float xScale = Float(a, 1), yScale = Float(a, 2);
    if (CPath* path = Path_Get(index)) path->Rescale(xScale, yScale);
}
void PathShift(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    // The offsets are read before the path is fetched, as in the other edits, and a missing path
    // makes the call do nothing.
    const float dx = Float(a, 1), dy = Float(a, 2);
    if (CPath* path = Path_Get(index)) path->Shift(dx, dy);
}

// ---- Timelines ------------------------------------------------------------------------------

void TimelineExists(V* r, I*, I*, int, V* a)
{
    Real(r, TimeLine_Exists(Int(a, 0)) ? 1 : 0);
}
void TimelineGetName(V* r, I*, I*, int, V* a)
{
    Text(r, TimeLine_GetName(Int(a, 0)));
}
void TimelineAdd(V* r, I*, I*, int, V*)
{
    Real(r, TimeLine_Add());
}
void TimelineDelete(V* r, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    // The same pattern as for fonts and paths: a report and 0 when missing, else the outcome of
    // the deletion.
    if (!TimeLine_Exists(index))
    {
        Error_ReportAction("Trying to delete non-existing timeline.", false);
        Real(r, 0);
        return;
    }
    Real(r, TimeLine_Delete(index) ? 1 : 0);
}
void TimelineClear(V*, I*, I*, int, V* a)
{
    // The only conversion is finished before TimeLine_Get is called, so the pointer cannot be made
    // stale by it.
    if (CTimeLine* timeline = TimeLine_Get(Int(a, 0))) timeline->Clear();
}
// The edits convert every argument before looking the timeline up: a conversion may run a
// script object's valueOf that deletes the timeline.
void TimelineMomentClear(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    const int32_t step = Int(a, 1);
    if (CTimeLine* timeline = TimeLine_Get(index)) timeline->DeleteMoment(step);
}
void TimelineMomentAddScript(V*, I*, I*, int, V* a)
{
    const int32_t index = Int(a, 0);
    const int32_t step = Int(a, 1), script = Int(a, 2);
    CTimeLine* timeline = TimeLine_Get(index);
    // All three arguments have been converted by now, so type errors are reported even for a
    // missing timeline.
    if (!timeline) return;
    // A negative position means that no moment exists at this step. Adding script 4 at step 30
    // creates a moment; adding script 9 at step 30 afterwards replaces its script, so this
    // built-in makes no second moment for one step.
    if (timeline->FindMoment(step) < 0)
        timeline->AddMoment(step, script);
    else
        timeline->SetMomentScript(step, script);
}
void TimelineMomentAdd(V*, I*, I*, int, V*)
{
    // Reads no arguments and changes no timeline; the console line is its whole effect.
    DebugConsole->Printf("timeline_moment_add :: deprecated function\n");
}
void TimelineSize(V* r, I*, I*, int, V* a)
{
    const CTimeLine* timeline = TimeLine_Get(Int(a, 0));
    // Tells an empty timeline, 0, from a missing one, -1.
    Real(r, timeline ? timeline->GetMomentCount() : -1);
}
void TimelineMaxMoment(V* r, I*, I*, int, V* a)
{
    const CTimeLine* timeline = TimeLine_Get(Int(a, 0));
    // Missing is handled apart from empty: -1 here, 0 for a timeline without moments.
    if (!timeline)
    {
        Real(r, -1);
        return;
    }
    const int32_t count = timeline->GetMomentCount();
    // The answer is the time of the last entry: with three moments, entry 2 is read. It is the
    // greatest time only as long as the moments are kept in ascending order. The test for an empty
    // list avoids asking for entry -1.
    Real(r, count > 0 ? timeline->GetMomentTime(count - 1) : 0);
}

// The number in Counted has to cover the highest argument that the body reads: PathInsertPoint
// reads a[4], so it needs 5. The rows without Counted read no arguments, except script_execute,
// which checks for itself.
const ResourceBuiltin kRows[] = {
    {"font_exists", Counted<1, FontExists>},
    {"font_get_name", Counted<1, FontGetName>},
    {"font_name", Counted<1, FontGetName>},
    {"font_get_fontname", Counted<1, FontGetFontName>},
    {"font_get_size", Counted<1, FontGetSize>},
    {"font_get_bold", Counted<1, FontGetBold>},
    {"font_get_italic", Counted<1, FontGetItalic>},
    {"font_get_first", Counted<1, FontGetFirst>},
    {"font_get_last", Counted<1, FontGetLast>},
    {"font_add", Counted<6, FontAdd>},
    {"font_add_sprite", Counted<4, FontAddSprite>},
    {"font_add_sprite_ext", Counted<4, FontAddSpriteExt>},
    {"font_replace_sprite", Counted<5, FontReplaceSprite>},
    {"font_replace_sprite_ext", Counted<5, FontReplaceSpriteExt>},
    {"font_delete", Counted<1, FontDelete>},
    {"font_add_enable_aa", Counted<1, FontAddEnableAa>},
    {"font_add_get_enable_aa", FontAddGetEnableAa},
    {"font_set_dynamic_texture_size", Counted<1, FontSetDynamicTextureSize>},
    {"font_get_dynamic_texture_size", FontGetDynamicTextureSize},
    {"font_set_cache_size", FontSetCacheSize},
    {"script_exists", Counted<1, ScriptExists>},
    {"script_get_name", Counted<1, ScriptGetName>},
    {"script_get_text", Counted<1, ScriptGetText>},
    {"script_execute", ScriptExecute},
    {"path_exists", Counted<1, PathExists>},
    {"path_get_name", Counted<1, PathGetName>},
    {"path_name", Counted<1, PathGetName>},
    {"path_get_length", Counted<1, PathGetLength>},
    {"path_get_time", Counted<2, PathGetTime>},
    {"path_get_kind", Counted<1, PathGetKind>},
    {"path_get_closed", Counted<1, PathGetClosed>},
    {"path_get_precision", Counted<1, PathGetPrecision>},
    {"path_get_number", Counted<1, PathGetNumber>},
    {"path_get_point_x", Counted<2, PathGetPoint<&PathPoint::x>>},
    {"path_get_point_y", Counted<2, PathGetPoint<&PathPoint::y>>},
    {"path_get_point_speed", Counted<2, PathGetPoint<&PathPoint::speed>>},
    {"path_get_x", Counted<2, PathGetAt<&CPath::GetX>>},
    {"path_get_y", Counted<2, PathGetAt<&CPath::GetY>>},
    {"path_get_speed", Counted<2, PathGetAt<&CPath::GetSpeed>>},
    {"path_set_kind", Counted<2, PathSetKind>},
    {"path_set_closed", Counted<2, PathSetClosed>},
    {"path_set_precision", Counted<2, PathSetPrecision>},
    {"path_add", PathAdd},
    {"path_duplicate", Counted<1, PathDuplicate>},
    {"path_assign", Counted<2, PathAssign>},
    {"path_append", Counted<2, PathAppend>},
    {"path_delete", Counted<1, PathDelete>},
    {"path_add_point", Counted<4, PathAddPoint>},
    {"path_insert_point", Counted<5, PathInsertPoint>},
    {"path_change_point", Counted<5, PathChangePoint>},
    {"path_delete_point", Counted<2, PathDeletePoint>},
    {"path_clear_points", Counted<1, PathClearPoints>},
    {"path_reverse", Counted<1, PathReverse>},
    {"path_mirror", Counted<1, PathMirror>},
    {"path_flip", Counted<1, PathFlip>},
    {"path_rotate", Counted<2, PathRotate>},
    {"path_rescale", Counted<3, PathRescale>},
    {"path_shift", Counted<3, PathShift>},
    {"timeline_exists", Counted<1, TimelineExists>},
    {"timeline_get_name", Counted<1, TimelineGetName>},
    {"timeline_name", Counted<1, TimelineGetName>},
    {"timeline_add", TimelineAdd},
    {"timeline_delete", Counted<1, TimelineDelete>},
    {"timeline_clear", Counted<1, TimelineClear>},
    {"timeline_moment_clear", Counted<2, TimelineMomentClear>},
    {"timeline_moment_add_script", Counted<3, TimelineMomentAddScript>},
    {"timeline_moment_add", TimelineMomentAdd},
    {"timeline_size", Counted<1, TimelineSize>},
    {"timeline_max_moment", Counted<1, TimelineMaxMoment>},
};

} // namespace

// Implementations by script name, in any order (the registration list orders them).
std::span<const ResourceBuiltin> FunctionResource_FontPathScriptTimelineRows()
{
    // The rows live as long as the program, so the span can be kept and searched at any time.
    return kRows;
}
