// Sequences the interpreter runs in one dispatch give what their instructions give one by one:
// each program runs through the usual loop and through the trace's loop (the table's handlers
// only), and the results and reports must agree.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

#ifdef PONDREL_HAVE_ASM
namespace
{
// Each .code block is a body a test runs by name; a block with a .script line can also be called
// from the others. The numbers 100000, 100001 and 100002 call fib, twice and label, which follows
// the order of their .script lines, so a new script belongs after those three; later blocks call
// by name. Arguments are pushed last first: in pass_pair the 3 goes down before 5 - 1, so pair
// works out 4 - 3 = 1. A block's expected result stands in the test tables below, so both change
// together.
const char* const FUSED_PROGRAMS = R"(
.code fib
.script fib
.arguments 1
    push.v $#0$ -13
    push.e 2
    set.i.v lt
    bf recurse
    push.v $#0$ -13
    ret.v
recurse:
    push.v $#0$ -13
    push.e 1
    sub.i.v
    call.i 100000 1
    push.v $#0$ -13
    push.e 2
    sub.i.v
    call.i 100000 1
    add.v.v
    ret.v

.code run_fib
    push.i 12
    conv.i.v
    call.i 100000 1
    ret.v

.code twice
.script twice
.arguments 1
    push.v $#0$ -13
    push.e 2
    mul.i.v
    pop.v.v $r$ local
    push.l.v $r$
    ret.v

.code label
.script label
    push.s "ab"
    pop.v.s $t$ local
    push.l.v $t$
    ret.v

.code run_twice
    push.i 21
    conv.i.v
    call.i 100001 1
    ret.v

.code run_label
    call.i 100002 0
    ret.v

.code compare_mask
    push.d 1.0
    pop.v.d $x$ local
    push.e 0
    pop.v.i $r$ local
    push.l.v $x$
    push.d 1.00000000001
    set.d.v lt
    bt skip1
    push.l.v $r$
    push.e 1
    add.i.v
    pop.v.v $r$ local
skip1:
    push.l.v $x$
    push.d 1.00000000001
    set.d.v eq
    bf skip2
    push.l.v $r$
    push.e 2
    add.i.v
    pop.v.v $r$ local
skip2:
    push.l.v $x$
    push.i 1
    set.i.v ge
    bf skip3
    push.l.v $r$
    push.e 4
    add.i.v
    pop.v.v $r$ local
skip3:
    push.l.v $x$
    push.d 0.5
    set.d.v gt
    bf skip4
    push.l.v $r$
    push.d 8.5
    mul.d.v
    pop.v.v $r$ local
skip4:
    push.l.v $x$
    push.e 1
    set.i.v ne
    bf skip5
    push.l.v $r$
    push.e 100
    sub.i.v
    pop.v.v $r$ local
skip5:
    push.l.v $r$
    ret.v

.code compare_edges
    push.i 7
    conv.i.v
    call.i vmfused_int32 1
    pop.v.v $a$ local
    push.d 0.00001
    pop.v.d $x$ local
    push.d 1e308
    push.d 10.0
    mul.d.d
    pop.v.d $y$ local
    push.e 0
    pop.v.i $r$ local
    push.l.v $a$
    push.e 7
    set.i.v le
    bf edge1
    push.l.v $r$
    push.e 1
    add.i.v
    pop.v.v $r$ local
edge1:
    push.l.v $x$
    push.d 0.0
    set.d.v eq
    bf edge2
    push.l.v $r$
    push.e 2
    add.i.v
    pop.v.v $r$ local
edge2:
    push.l.v $y$
    push.d inf
    set.d.v eq
    bf edge3
    push.l.v $r$
    push.e 4
    add.i.v
    pop.v.v $r$ local
edge3:
    push.l.v $a$
    push.e 7
    set.i.v ge
    bf edge4
    push.l.v $r$
    push.e 8
    add.i.v
    pop.v.v $r$ local
edge4:
    push.l.v $x$
    push.d 0.0
    set.d.v le
    bf edge5
    push.l.v $r$
    push.e 16
    add.i.v
    pop.v.v $r$ local
edge5:
    push.l.v $x$
    push.d 0.0
    set.d.v gt
    bf edge6
    push.l.v $r$
    push.e 32
    add.i.v
    pop.v.v $r$ local
edge6:
    push.l.v $r$
    ret.v

.code loop_sum
    push.e 0
    pop.v.i $i$ local
    push.d 0.0
    pop.v.d $x$ local
top:
    push.l.v $i$
    push.i 1000
    set.i.v lt
    bf done
    push.l.v $x$
    push.l.v $i$
    push.d 0.5
    mul.d.v
    add.v.v
    push.d 1.25
    sub.d.v
    pop.v.v $x$ local
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $x$
    ret.v

.code text_loop
    push.s "x"
    pop.v.s $a$ local
    push.e 0
    pop.v.i $i$ local
    push.s ""
    pop.v.s $s$ local
top:
    push.l.v $i$
    push.e 3
    set.i.v lt
    bf done
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    push.l.v $s$
    push.l.v $a$
    add.v.v
    pop.v.v $s$ local
    b top
done:
    push.l.v $s$
    ret.v

.code doubling_loop
    push.e 0
    pop.v.i $i$ local
top:
    push.l.v $i$
    push.e 50
    set.i.v lt
    bf done
    push.l.v $i$
    push.l.v $i$
    add.v.v
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $i$
    ret.v

.code two_loads_ints
    push.e 7
    pop.v.i $a$ local
    push.e 3
    pop.v.i $b$ local
    push.l.v $a$
    push.l.v $b$
    push.i 4
    mul.i.v
    sub.v.v
    ret.v

.code bool_local
    push.i 1
    pop.v.b $flag$ local
    push.l.v $flag$
    push.e 1
    add.i.v
    ret.v

.code texts
    push.s "ab"
    pop.v.s $a$ local
    push.s "cd"
    pop.v.s $b$ local
    push.s "old"
    pop.v.s $s$ local
    push.l.v $a$
    push.l.v $b$
    add.v.v
    pop.v.v $s$ local
    push.l.v $s$
    push.l.v $a$
    add.v.v
    ret.v

.code numbers_of_two
    push.d 3.0
    pop.v.d $p$ local
    push.d 4.0
    pop.v.d $q$ local
    push.l.v $p$
    push.l.v $q$
    mul.v.v
    pop.v.v $p$ local
    push.l.v $p$
    push.l.v $q$
    sub.v.v
    push.d 0.5
    mul.d.v
    ret.v

.code jump_inside
    push.d 10.0
    pop.v.d $x$ local
    push.d 20.0
    pop.v.d $y$ local
    push.l.v $x$
    b middle
    push.l.v $y$
middle:
    push.e 1
    add.i.v
    pop.v.v $z$ local
    push.l.v $z$
    ret.v

.code text_and_number
    push.s "ab"
    pop.v.s $s$ local
    push.l.v $s$
    push.e 1
    add.i.v
    ret.v

.code text_then_sum
    push.s "ab"
    pop.v.s $s$ local
    push.e 2
    pop.v.i $i$ local
    push.l.v $s$
    push.l.v $i$
    push.e 1
    add.i.v
    add.v.v
    ret.v

.code texts_subtracted
    push.s "ab"
    pop.v.s $a$ local
    push.s "cd"
    pop.v.s $b$ local
    push.l.v $a$
    push.l.v $b$
    sub.v.v
    ret.v

.code text_on_top
    push.s "ab"
    conv.s.v
    push.d 2.0
    mul.d.v
    ret.v

.code unset_local
    push.l.v $never$
    push.e 1
    set.i.v lt
    bf out
    push.e 5
    conv.i.v
    ret.v
out:
    push.e 6
    conv.i.v
    ret.v

; the b after a local store goes on into the compare-branch at its target; here the store
; makes the compared local a text, which the compare at the target cannot take
.code threaded_to_text
    push.s "a"
    pop.v.s $a$ local
    push.e 0
    pop.v.i $x$ local
top:
    push.l.v $x$
    push.e 3
    set.i.v lt
    bf done
    push.l.v $a$
    push.l.v $a$
    add.v.v
    pop.v.v $x$ local
    b top
done:
    push.l.v $x$
    ret.v

; a real constant and bt at the target of the b: 10 - 1.5 until no more above 0.5
.code countdown_real
    push.d 10.0
    pop.v.d $x$ local
top:
    push.l.v $x$
    push.d 0.5
    set.d.v le
    bt done
    push.l.v $x$
    push.d 1.5
    sub.d.v
    pop.v.v $x$ local
    b top
done:
    push.l.v $x$
    ret.v

; texts added into a local: a shared text stays with its other holder, a text held by the
; local alone takes the joined text when it has room (and a shorter one), a longer one does not
.code join_into_local
    push.s "ab"
    pop.v.s $a$ local
    push.s "cd"
    pop.v.s $b$ local
    push.s ""
    pop.v.s $e$ local
    push.s "wxyz"
    pop.v.s $s$ local
    push.l.v $s$
    pop.v.v $t$ local
    push.l.v $a$
    push.l.v $b$
    add.v.v
    pop.v.v $s$ local
    push.l.v $b$
    push.l.v $a$
    add.v.v
    pop.v.v $s$ local
    push.l.v $a$
    push.l.v $a$
    add.v.v
    pop.v.v $t$ local
    push.l.v $a$
    push.l.v $e$
    add.v.v
    pop.v.v $s$ local
    push.l.v $t$
    push.l.v $b$
    add.v.v
    pop.v.v $t$ local
    push.l.v $s$
    push.l.v $t$
    add.v.v
    ret.v

; a store by an index whose index lies beneath the value rather than on top
.code index_beneath
    push.e 1
    pop.v.i $y$ local
    push.i 0
    push.l.v $y$
    push.e 1
    add.i.v
    pop.v.v $x$ local []
    push.e 0
    conv.i.v
    ret.v

; a value made of two locals and a constant, then one more constant, into a local, in each
; encoding of that constant: a = 3 + 4 * 2 - 1 = 10, b = 10 - 4 * 0.5 + 100000 = 100008,
; c = 10 * (100008 + 1) * 1.5 = 1500135, and a constant taken off into a local loaded neither
; first nor second: d = 10 + 1500135 * 2 - 5
.code tail_stores
    push.e 3
    pop.v.i $a$ local
    push.e 4
    pop.v.i $b$ local
    push.l.v $a$
    push.l.v $b$
    push.e 2
    mul.i.v
    add.v.v
    push.e 1
    sub.i.v
    pop.v.v $a$ local
    push.l.v $a$
    push.l.v $b$
    push.d 0.5
    mul.d.v
    sub.v.v
    push.i 100000
    add.i.v
    pop.v.v $b$ local
    push.l.v $a$
    push.l.v $b$
    push.e 1
    add.i.v
    mul.v.v
    push.d 1.5
    mul.d.v
    pop.v.v $c$ local
    push.l.v $a$
    push.l.v $c$
    push.e 2
    mul.i.v
    add.v.v
    push.e 5
    sub.i.v
    pop.v.v $d$ local
    push.l.v $d$
    ret.v

; the same shape on int32 locals: the sum wraps, and the constant added stays an int32
.code tail_store_int32
    push.i 2147483647
    conv.i.v
    call.i vmfused_int32 1
    pop.v.v $a$ local
    push.l.v $a$
    push.l.v $a$
    push.e 1
    mul.i.v
    add.v.v
    push.e 3
    add.i.v
    pop.v.v $a$ local
    push.l.v $a$
    ret.v

; the same shape with a text in the first local: the add reports it
.code tail_store_text
    push.s "ab"
    pop.v.s $a$ local
    push.e 4
    pop.v.i $b$ local
    push.l.v $a$
    push.l.v $b$
    push.e 2
    mul.i.v
    add.v.v
    push.e 1
    sub.i.v
    pop.v.v $a$ local
    push.l.v $a$
    ret.v

; a counter's compare after the store of another local and the b: n = 3 per step of i
.code other_counter
    push.e 0
    pop.v.i $i$ local
    push.e 0
    pop.v.i $n$ local
top:
    push.l.v $i$
    push.e 5
    set.i.v lt
    bf done
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    push.l.v $n$
    push.e 3
    add.i.v
    pop.v.v $n$ local
    b top
done:
    push.l.v $n$
    ret.v

; the same with the other local's value made on the stack first: n = (n + i) * 2 for i = 1..5
.code other_counter_top
    push.e 0
    pop.v.i $i$ local
    push.e 0
    pop.v.i $n$ local
top:
    push.l.v $i$
    push.e 5
    set.i.v lt
    bf done
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    push.l.v $n$
    push.l.v $i$
    add.v.v
    push.e 2
    mul.i.v
    pop.v.v $n$ local
    b top
done:
    push.l.v $n$
    ret.v

; stores into a local other than the one loaded first, and into the one loaded second:
; b = a + 1 = 5, c = a + b = 9, b = a * b = 20; c + b = 29
.code other_stores
    push.e 4
    pop.v.i $a$ local
    push.l.v $a$
    push.e 1
    add.i.v
    pop.v.v $b$ local
    push.l.v $a$
    push.l.v $b$
    add.v.v
    pop.v.v $c$ local
    push.l.v $a$
    push.l.v $b$
    mul.v.v
    pop.v.v $b$ local
    push.l.v $c$
    push.l.v $b$
    add.v.v
    ret.v

; a local holding an array, added to a number and stored back into itself: the add reports it
.code array_plus_number
    call.i vmfused_array 0
    pop.v.v $x$ local
    push.e 1
    pop.v.i $y$ local
    push.l.v $x$
    push.l.v $y$
    add.v.v
    pop.v.v $x$ local
    push.l.v $y$
    ret.v

; the same with a constant
.code array_plus_constant
    call.i vmfused_array 0
    pop.v.v $x$ local
    push.l.v $x$
    push.e 1
    add.i.v
    pop.v.v $x$ local
    push.e 0
    ret.v

; built-in results dropped by the popz after the call: with and without arguments, a text
; (released), then the probe sees an empty stack
.code drop_results
    call.i t_five 0
    popz.v
    push.i 3
    conv.i.v
    push.i 4
    conv.i.v
    call.i t_sum 2
    popz.v
    call.i vmfused_text 0
    popz.v
    call.i t_probe 0
    ret.v

; an unset result, which popz reports
.code drop_unset
    call.i vmfused_unset 0
    popz.v
    call.i t_probe 0
    ret.v

; an argument compared, then combined with a constant and returned: 1 + 1, 5 - 1, or the
; compare's report for a text
.code step_argument
.script step_argument
.arguments 1
    push.v $#0$ -13
    push.e 2
    set.i.v lt
    bf big
    push.v $#0$ -13
    push.e 1
    add.i.v
    ret.v
big:
    push.v $#0$ -13
    push.e 1
    sub.i.v
    ret.v

.code step_small
    push.e 1
    conv.i.v
    call.i step_argument 1
    ret.v

.code step_big
    push.e 5
    conv.i.v
    call.i step_argument 1
    ret.v

.code step_text
    push.s "ab"
    conv.s.v
    call.i step_argument 1
    ret.v

; an argument and a local combined with a constant straight into a script call's argument:
; (5 - 1) + 1, or the subtraction's report for a text
.code pass_on
.script pass_on
.arguments 1
    push.v $#0$ -13
    push.e 1
    sub.i.v
    call.i same 1
    pop.v.v $x$ local
    push.l.v $x$
    push.e 1
    add.i.v
    call.i same 1
    ret.v

.code same
.script same
.arguments 1
    push.v $#0$ -13
    ret.v

.code pass_number
    push.e 5
    conv.i.v
    call.i pass_on 1
    ret.v

.code pass_text
    push.s "ab"
    conv.s.v
    call.i pass_on 1
    ret.v

; an argument combined with a constant straight into the first of a call's two arguments,
; the second pushed before it: 4 - 3, or the call's report when the second is a raw text
.code pass_pair
.script pass_pair
.arguments 1
    push.e 3
    conv.i.v
    push.v $#0$ -13
    push.e 1
    sub.i.v
    call.i pair 2
    ret.v

.code pass_pair_raw
.script pass_pair_raw
.arguments 1
    push.s "ab"
    push.v $#0$ -13
    push.e 1
    sub.i.v
    call.i pair 2
    ret.v

.code pair
.script pair
.arguments 2
    push.v $#0$ -13
    push.v $#1$ -13
    sub.v.v
    ret.v

; a raw integer, in the first of two 16-byte places, as the only argument of a call (the
; place is aligned as a whole value's would be): the call reports
.code raw_int_argument
    push.i 7
    push.i 8
    push.i 9
    push.i 10
    call.i same 1
    ret.v

.code pair_number
    push.e 5
    conv.i.v
    call.i pass_pair 1
    ret.v

.code pair_raw_text
    push.e 5
    conv.i.v
    call.i pass_pair_raw 1
    ret.v

; returns of a value from a call that has something to release or free: a text argument
; handed back, a callee with a local of its own, and a value left below the returned one
.code give_text_back
    push.s "a"
    conv.s.v
    push.s "b"
    conv.s.v
    add.v.v
    call.i same 1
    ret.v

.code with_local
.script with_local
.arguments 1
    push.e 2
    conv.i.v
    pop.v.v $y$ local
    push.v $#0$ -13
    push.l.v $y$
    add.v.v
    ret.v

.code local_callee
    push.e 5
    conv.i.v
    call.i with_local 1
    ret.v

.code left_below
.script left_below
.arguments 1
    push.s "cd"
    conv.s.v
    push.v $#0$ -13
    ret.v

.code value_left_below
    push.e 5
    conv.i.v
    call.i left_below 1
    push.e 1
    add.i.v
    ret.v

; an argument combined with a constant and passed to a callee the fused call cannot make
; itself: one with a local of its own (5 - 1 + 2), and one reached with a 4-byte value below
; the argument, which the call moves to an aligned place (5 + 1, handed back, over the 7
; left below)
.code pass_to_local
.script pass_to_local
.arguments 1
    push.v $#0$ -13
    push.e 1
    sub.i.v
    call.i with_local 1
    ret.v

.code fused_local_callee
    push.e 5
    conv.i.v
    call.i pass_to_local 1
    ret.v

.code pass_misaligned
.script pass_misaligned
.arguments 1
    push.i 7
    push.v $#0$ -13
    push.e 1
    add.i.v
    call.i same 1
    ret.v

.code fused_misaligned_call
    push.e 5
    conv.i.v
    call.i pass_misaligned 1
    ret.v

; bt after an argument's compare, taken (1 < 2: 20) and not (5: 10), the two summed: 30;
; and bt after a local's compare, taken (1 < 2: 4)
.code pick_small
.script pick_small
.arguments 1
    push.v $#0$ -13
    push.e 2
    set.i.v lt
    bt small
    push.e 10
    conv.i.v
    ret.v
small:
    push.e 20
    conv.i.v
    ret.v

.code bt_argument
    push.e 1
    conv.i.v
    call.i pick_small 1
    push.e 5
    conv.i.v
    call.i pick_small 1
    add.v.v
    ret.v

.code bt_local_taken
    push.e 1
    pop.v.i $x$ local
    push.l.v $x$
    push.e 2
    set.i.v lt
    bt yes
    push.e 3
    conv.i.v
    ret.v
yes:
    push.e 4
    conv.i.v
    ret.v

; a call without arguments whose sum is its value (3 + 4)
.code sum_of_two
.script sum_of_two
    push.e 3
    conv.i.v
    push.e 4
    conv.i.v
    add.v.v
    ret.v

.code zero_argument_call
    call.i sum_of_two 0
    ret.v

; a local holding a text compared with a constant
.code compare_text_local
    push.s "ab"
    pop.v.s $s$ local
    push.l.v $s$
    push.e 1
    set.i.v lt
    bf out
    push.e 5
    conv.i.v
    ret.v
out:
    push.e 6
    conv.i.v
    ret.v
)";

// What a run gave: its result as kind and text, and the report it made.
struct VMFusedOutcome
{
    // The result's kind tag, copied before the value is released. It tells apart results that
    // print alike, such as -7 as an int32 and -7 as a real.
    uint32_t kind = 0;
    // The result as ScriptValue_ToText gives it; empty for an empty text and also when no text
    // came back.
    std::string text;
    // Empty when the run reported nothing, which is how the tests tell a clean run from a failed
    // one.
    std::string report;
};

// The programs reading a script's arguments in one form, named NAME_FORM: `read` gives the
// instruction that pushes argument n. sum_FORM puts argument0 + argument1 into a local (two
// loads, an operation and a store); pick_FORM compares an argument with a constant and
// branches, then returns one; past_FORM reads argument2 of a call with two arguments. The
// run_ programs call them with numbers (run_texts_FORM with texts).
std::string VMFusedArgumentForm(const std::string& form, std::string (*read)(int))
{
    // The form's name goes into each program's name, so the sources of the three forms can be
    // joined into one without two programs sharing a name.
    const std::string sum = "sum_" + form, pick = "pick_" + form, past = "past_" + form;
    // The header for a body that is both runnable and callable, declared with two arguments. The
    // past_ script declares two as well, though it reads a third: that mismatch is what it is
    // there to test.
    auto script = [](const std::string& name)
    { return ".code " + name + "\n.script " + name + "\n.arguments 2\n"; };
    // A caller pushes its values, calls with a count of 2 whatever lies on the stack, and returns
    // what the call gave. In run_past_ three values are pushed, so one stays beneath the call's
    // arguments.
    auto run = [](const std::string& name, const std::string& pushes, const std::string& callee)
    { return ".code " + name + "\n" + pushes + "    call.i " + callee + " 2\n    ret.v\n"; };
    // The last value pushed is argument0, so here argument0 is 9 and argument1 is 3.
    const std::string numbers = "    push.i 3\n    conv.i.v\n    push.i 9\n    conv.i.v\n";
    // The sum goes through the local r before it is returned, so that the two loads and the
    // operation are followed by a store. The past_ script shares this ending, which gives it the
    // same shape with a missing argument in front.
    const std::string sumBody = "    add.v.v\n    pop.v.v $r$ local\n    push.l.v $r$\n    ret.v\n";
    // In pick_ the compared argument is argument1: with the numbers above 3 < 4 holds, bf is not
    // taken and argument0 comes back, so the result is 9. In run_texts_ the pushes are "ab" then
    // "cd", so argument0 + argument1 is "cdab". In run_sum_ argument0 is 4.5 and argument1 is 3,
    // which gives 7.50.
    return script(sum) + "    " + read(0) + "\n    " + read(1) + "\n" + sumBody +
           script(pick) + "    " + read(1) + "\n    push.e 4\n    set.i.v lt\n    bf big\n    " + read(0) +
           "\n    ret.v\nbig:\n    " + read(1) + "\n    ret.v\n" +
           script(past) + "    " + read(2) + "\n    " + read(0) + "\n" + sumBody +
           run("run_" + sum, "    push.i 3\n    conv.i.v\n    push.d 4.5\n    conv.d.v\n", sum) +
           run("run_" + pick, numbers, pick) +
           run("run_texts_" + form, "    push.s \"ab\"\n    conv.s.v\n    push.s \"cd\"\n    conv.s.v\n",
               sum) +
           // a number below the two arguments, which argument2 must not read
           run("run_past_" + form, "    push.i 5\n    conv.i.v\n" + numbers, past);
}

// Each argument read through the argument scope, the built-in variable and the plain variable
// of self.
const std::string ARGUMENT_FORMS =
    "\n.builtin argument0 argument1 argument2\n\n" +
    VMFusedArgumentForm("scope", [](int n) { return "push.v $#" + std::to_string(n) + "$ -13"; }) + "\n" +
    VMFusedArgumentForm("builtin", [](int n) { return "push.b.v $argument" + std::to_string(n) + "$"; }) +
    "\n" +
    VMFusedArgumentForm("plain", [](int n) { return "push.v $argument" + std::to_string(n) + "$"; });

// The script op_NAME returning argument0 NAME.v.v argument1 (add/sub/mul.v.v, ret.v): the
// operands come back from calls, so that nothing before the operation joins it.
std::string VMFusedReturnedOperation(const std::string& name)
{
    // The name serves twice, in the script's name and in the instruction, so it must be an
    // operation the assembler knows in the .v.v form. argument0 is loaded first and so is the left
    // operand: op_sub with 3 as argument0 and 10 as argument1 gives 3 - 10 = -7. The result is
    // returned straight after the operation, with no store between them.
    return ".code op_" + name + "\n.script op_" + name +
           "\n.arguments 2\n    push.v $#0$ -13\n    call.i ident 1\n    push.v $#1$ -13\n    call.i ident 1\n    " +
           name + ".v.v\n    ret.v\n\n";
}

// ident hands its argument back unchanged and exists so that the operands of the op_ scripts are
// results of calls. The callers below push argument1 first: sub_ints pushes 10, then 3, and
// add_texts pushes "cd", then "ab" to get "abcd". add_outermost has the operation and the return
// in the body the test itself runs, where there is no calling script to return to.
const std::string RETURNED_OPERATIONS = R"(
.code ident
.script ident
.arguments 1
    push.v $#0$ -13
    ret.v

)" + VMFusedReturnedOperation("add") + VMFusedReturnedOperation("sub") + VMFusedReturnedOperation("mul") + R"(
.code add_reals
    push.d 2.5
    conv.d.v
    push.d 4.25
    conv.d.v
    call.i op_add 2
    ret.v

; int32 values come from vmfused_int32; the last value pushed is argument0
.code sub_ints
    push.e 10
    conv.i.v
    call.i vmfused_int32 1
    push.e 3
    conv.i.v
    call.i vmfused_int32 1
    call.i op_sub 2
    ret.v

.code mul_int_real
    push.d 2.5
    conv.d.v
    push.e 3
    conv.i.v
    call.i vmfused_int32 1
    call.i op_mul 2
    ret.v

.code add_wraps
    push.e 1
    conv.i.v
    call.i vmfused_int32 1
    push.i 2147483647
    conv.i.v
    call.i vmfused_int32 1
    call.i op_add 2
    ret.v

.code add_texts
    push.s "cd"
    conv.s.v
    push.s "ab"
    conv.s.v
    call.i op_add 2
    ret.v

.code sub_text
    push.s "ab"
    conv.s.v
    push.i 1
    conv.i.v
    call.i op_sub 2
    ret.v

; the sum is dropped: nothing of the call stays on the stack for the probe after it
.code add_dropped
    push.i 2
    conv.i.v
    push.i 5
    conv.i.v
    call.i op_add 2
    popz.v
    call.i t_probe 0
    ret.v

; the operation and return of the outermost body
.code add_outermost
    push.i 2
    conv.i.v
    call.i ident 1
    push.d 0.5
    conv.d.v
    call.i ident 1
    add.v.v
    ret.v
)";

// A loop counting its steps in n, whose counter i starts as init leaves it, is tested with
// test (a constant push and its set, e.g. "push.e 5\n    set.i.v lt") and branch (bf or bt to
// the end) and stepped by step (a constant push and its operation); with enterAtStep the
// first step runs before the first test. It returns n * 1000 + i.
std::string VMFusedCounterLoop(const std::string& name, const std::string& init, const std::string& test,
                               const std::string& branch, const std::string& step, bool enterAtStep = false)
{
    // The pieces passed in are pasted after four spaces, so their first line comes without an
    // indent and further lines bring their own; branch is the bare mnemonic, since the label is
    // added here. The label step stands right before the load of i, after n has been counted, so
    // with enterAtStep the first step is not counted in n. That entry is for counters the compare
    // itself would report: a text or unset i would stop the body at the first test and the step
    // would not be reached.
    return ".code " + name + "\n    " + init + "\n    push.e 0\n    pop.v.i $n$ local\n" +
           (enterAtStep ? "    b step\n" : "") + "top:\n    push.l.v $i$\n    " + test + "\n    " + branch +
           " done\n    push.l.v $n$\n    push.e 1\n    add.i.v\n    pop.v.v $n$ local\nstep:\n    push.l.v $i$\n    " +
           step + "\n    pop.v.v $i$ local\n    b top\ndone:\n    push.l.v $n$\n    push.i 1000\n    mul.i.v\n" +
           "    push.l.v $i$\n    add.v.v\n    ret.v\n\n";
}

// A start shared by several loops, in the form init takes: the first line without an indent, the
// second with one. It must stay above COUNTER_LOOPS, because objects at namespace scope are
// initialized in the order they are defined in a file, and the loops are put together from it
// during that initialization.
const std::string REAL_ZERO = "push.e 0\n    pop.v.i $i$ local";
// Each loop varies one thing: the compare, the branch, the encoding of the limit or the step, or
// the kind i starts with. The result n * 1000 + i shows both how often the loop ran and where the
// counter stopped, so a step lost or made twice can't hide behind a right final i. unset_counter
// gives its start value to another local, which is what leaves i without one. The hand-written
// programs at the end hold shapes the generator can't make, such as a counter stored from another
// local.
const std::string COUNTER_LOOPS =
    VMFusedCounterLoop("up_lt", REAL_ZERO, "push.e 5\n    set.i.v lt", "bf", "push.e 1\n    add.i.v") +
    // more than 4096 branches each way: the window's turn comes inside the step
    VMFusedCounterLoop("up_le_long", REAL_ZERO, "push.i 9000\n    set.i.v le", "bf", "push.i 1\n    add.i.v") +
    VMFusedCounterLoop("down_gt_real", "push.d 10.0\n    pop.v.d $i$ local", "push.d 0.5\n    set.d.v gt", "bf",
                       "push.d 1.5\n    sub.d.v") +
    VMFusedCounterLoop("int32_wraps", "push.i 2147483645\n    conv.i.v\n    call.i vmfused_int32 1\n    pop.v.v $i$ local",
                       "push.e 0\n    set.i.v ge", "bf", "push.e 1\n    add.i.v") +
    VMFusedCounterLoop("int32_down", "push.e 5\n    conv.i.v\n    call.i vmfused_int32 1\n    pop.v.v $i$ local",
                       "push.i 0\n    set.i.v gt", "bf", "push.i 1\n    sub.i.v") +
    VMFusedCounterLoop("int32_real_step", "push.e 1\n    conv.i.v\n    call.i vmfused_int32 1\n    pop.v.v $i$ local",
                       "push.e 3\n    set.i.v lt", "bf", "push.d 0.75\n    add.d.v") +
    VMFusedCounterLoop("until_eq_bt", REAL_ZERO, "push.e 6\n    set.i.v eq", "bt", "push.e 2\n    add.i.v") +
    VMFusedCounterLoop("while_ne", REAL_ZERO, "push.i 9\n    set.i.v ne", "bf", "push.e 3\n    add.i.v") +
    VMFusedCounterLoop("quarters_le", REAL_ZERO, "push.d 1.0\n    set.d.v le", "bf", "push.d 0.25\n    add.d.v") +
    VMFusedCounterLoop("down_lt_bt", "push.d 10.0\n    pop.v.d $i$ local", "push.e 7\n    set.i.v lt", "bt",
                       "push.e 1\n    sub.i.v") +
    VMFusedCounterLoop("bool_start", "push.i 1\n    pop.v.b $i$ local", "push.e 4\n    set.i.v lt", "bf",
                       "push.e 1\n    add.i.v") +
    // 0.1 + 0.1 + 0.1 is within the math epsilon of 0.3
    VMFusedCounterLoop("tenths_epsilon", REAL_ZERO, "push.d 0.3\n    set.d.v lt", "bf", "push.d 0.1\n    add.d.v") +
    VMFusedCounterLoop("text_counter", "push.s \"a\"\n    pop.v.s $i$ local", "push.e 3\n    set.i.v lt", "bf",
                       "push.e 1\n    add.i.v", true) +
    VMFusedCounterLoop("unset_counter", "push.e 0\n    pop.v.i $other$ local", "push.e 3\n    set.i.v lt", "bf",
                       "push.e 1\n    add.i.v", true) +
    VMFusedCounterLoop("halving_mul", "push.e 100\n    pop.v.i $i$ local", "push.e 10\n    set.i.v gt", "bf",
                       "push.d 0.5\n    mul.d.v") +
    R"(
; a step that stores into the counter from another local before the b to the counter's test:
; j = i + 1, i = j + 1 while i < 5
.code step_from_other
    push.e 0
    pop.v.i $i$ local
    push.e 0
    pop.v.i $j$ local
top:
    push.l.v $i$
    push.e 5
    set.i.v lt
    bf done
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $j$ local
    push.l.v $j$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $j$
    push.i 1000
    mul.i.v
    push.l.v $i$
    add.v.v
    ret.v

; x = x + y * k - c into the first local, with a text, an unset local and the same local as y
.code sum_text_second
    push.e 1
    pop.v.i $x$ local
    push.s "ab"
    pop.v.s $y$ local
    push.l.v $x$
    push.l.v $y$
    push.e 2
    mul.i.v
    add.v.v
    push.e 1
    sub.i.v
    pop.v.v $x$ local
    push.l.v $x$
    ret.v

.code sum_unset_second
    push.e 1
    pop.v.i $x$ local
    push.l.v $never$
    pop.v.v $y$ local
    push.l.v $x$
    push.l.v $y$
    push.e 2
    mul.i.v
    add.v.v
    push.e 1
    sub.i.v
    pop.v.v $x$ local
    push.l.v $x$
    ret.v

.code sum_same_local
    push.e 3
    pop.v.i $x$ local
    push.l.v $x$
    push.l.v $x$
    push.e 2
    mul.i.v
    sub.v.v
    push.d 0.5
    mul.d.v
    pop.v.v $x$ local
    push.l.v $x$
    ret.v
)";

// A result that holds a reference, so a popz that only moved the stack pointer would leak it.
// fzm_top_text also uses it as a left operand that a subtraction refuses.
void VMFusedText(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_MakeString(r, "dropped"); }
// Leaves the result without a value, which makes the popz after the call report an error and stop
// the body.
void VMFusedUnset(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_SetKind(r, ValueKind::Unset); }
// A new empty array.
void VMFusedArray(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    // The result slot may already hold something; releasing it first keeps a reference from being
    // lost when the kind is overwritten.
    ScriptValue_Release(r);
    ScriptValue_SetKind(r, ValueKind::Array);
    // The kind was set to Array just before, so kind and pointer agree once this line is done;
    // between the two lines the value must not be read or released.
    r->arr = ValueArray_Create(r);
}
// Its real argument as an int32.
void VMFusedInt32(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue* args)
{
    // Reads the real member without looking at the argument's kind, so a program has to convert
    // its number to a value with conv.i.v or conv.d.v before the call. The cast drops a fraction
    // and is defined only for numbers that fit an int32; 2147483647, the largest the programs
    // pass, just fits.
    ScriptValue_SetInt32(r, static_cast<int32_t>(args[0].real));
}

// The built-ins the programs call besides the assembler's own.
void VMFusedAddBuiltins()
{
    // Function_Find needs somewhere to put the id it finds; only whether it finds one matters
    // here.
    int32_t id;
    // Several tests in the same process call this, so each name is looked up first and added only
    // when it is not there yet. Every test that needs these names calls this before it assembles
    // its source. The number after the function is its argument count, which is 1 for
    // vmfused_int32 alone.
    if (!Function_Find("vmfused_text", &id)) Function_Add("vmfused_text", VMFusedText, 0, false);
    if (!Function_Find("vmfused_unset", &id)) Function_Add("vmfused_unset", VMFusedUnset, 0, false);
    if (!Function_Find("vmfused_int32", &id)) Function_Add("vmfused_int32", VMFusedInt32, 1, false);
    if (!Function_Find("vmfused_array", &id)) Function_Add("vmfused_array", VMFusedArray, 0, false);
}

// Runs one body through the chosen loop and turns the result into plain strings, so that two runs
// can be compared after their values are gone. self is passed for both instances of the run and
// may be null, which is how the bodies that need no instance are run.
VMFusedOutcome VMFusedRun(TestBytecode& bc, const char* name, bool tableOnly, CInstance* self = nullptr)
{
    // Made before the run, so that a runtime error in the body is caught as a report the tests can
    // compare.
    RuntimeErrorTrap trap;
    // True sends the run through the trace's loop, which takes one instruction per dispatch; false
    // leaves the usual loop with its joined sequences.
    VM_TraceOn = tableOnly;
    ScriptValue r = bc.Run(name, self, self);
    // The flag is global, so it goes back as soon as the run ends. Left on, later runs meant for
    // the fused loop would take the table's loop, and the comparison would then check that loop
    // against itself and pass.
    VM_TraceOn = false;
    VMFusedOutcome out;
    out.kind = r.kind;
    // The text must be made while the result is still held, since the release below may free what
    // it points to.
    char* text = ScriptValue_ToText(&r);
    out.text = text ? text : "";
    // The converted text is a block of its own that the caller gives back to the MemoryManager. A
    // block kept here would also upset the count of live blocks that another test compares around
    // this function.
    MemoryManager::Free(text);
    ScriptValue_Release(&r);
    out.report = trap.LastReport();
    return out;
}

// The body run through the fused loop, after checking that the loop of single instructions
// gives the same kind, text and report.
VMFusedOutcome VMFusedRunAgreeing(TestBytecode& bc, const char* name, CInstance* self = nullptr)
{
    // Both runs use the same loaded bytecode one after the other, so a body must not depend on
    // what an earlier run left behind. fzm_arg_plus, for example, stores into its global before it
    // reads it.
    const VMFusedOutcome fused = VMFusedRun(bc, name, false, self);
    const VMFusedOutcome plain = VMFusedRun(bc, name, true, self);
    // These are EXPECTs, so a disagreement in one part doesn't hide the others: a wrong kind, text
    // and report all show in the same failure.
    EXPECT_EQ(fused.kind, plain.kind);
    EXPECT_EQ(fused.text, plain.text);
    EXPECT_EQ(fused.report, plain.report);
    // The two outcomes should be equal here, but the fused one is returned, so that a caller's
    // check against a written-out result tests the joined sequences directly.
    return fused;
}

// A case of a table: the body run through both loops, which must agree, then its fused result's
// text checked (unless `text` is "", which checks only that the loops agree) and whether it
// reported a runtime error. Gives the fused outcome.
VMFusedOutcome VMFusedExpectCase(TestBytecode& bc, const char* code, const char* text, bool reports)
{
    // Agreement alone would pass if both loops were wrong in the same way; the written-out text
    // and the expected report below rule that out for the cases that give them.
    const VMFusedOutcome fused = VMFusedRunAgreeing(bc, code);
    // An empty expectation is used for the cases that report an error, where the text of the
    // result is not spelled out. A body that really should return an empty text can't be checked
    // through this function.
    if (*text)
    {
        EXPECT_EQ(fused.text, text);
    }
    // Checked in both directions: a report where none is expected fails, and so does a missing
    // one. Only its presence counts here, since the wording was already compared between the
    // loops.
    EXPECT_EQ(!fused.report.empty(), reports) << fused.report;
    return fused;
}
} // namespace

// Runs every row of the table through both loops. The rows fall into shapes that can be joined,
// shapes that look joinable but have a jump into their middle, and operands the fast path must
// hand back, such as texts, arrays, unset locals and raw stack entries.
TEST(VMFused, SequencesGiveWhatTheirInstructionsGive)
{
    TestWorld world;
    VMFusedAddBuiltins();
    TestBytecode bc(FUSED_PROGRAMS);
    // All the programs are assembled as one source, so a mistake in any of them stops the whole
    // test here, with the assembler's message.
    ASSERT_TRUE(bc.loaded) << bc.error;
    // Some results worked out: run_fib gives fib(12) = 144. doubling_loop takes i to 2 * i + 1, so
    // 0, 1, 3, 7, 15, 31, 63, and stops at the first value not below 50. loop_sum is 499500 / 2 -
    // 1000 * 1.25 = 248500. other_counter_top gives 2, 8, 22, 52, 114. compare_edges adds a
    // different power of two for each compare that holds, so 1 + 2 + 4 + 8 + 16 = 31, and a wrong
    // total shows which compare differs.
    struct Case
    {
        const char* code;
        const char* text;  // the result's text ("" to check only that both loops agree)
        bool reports;      // a runtime error is expected
    } cases[] = {
        {"run_fib", "144", false},
        {"run_twice", "42", false},        // a script returning a number from a local
        {"run_label", "ab", false},        // and one returning a text from a local
        {"compare_mask", "59.50", false},  // (1 + 2 + 4) * 8.5: eq within the epsilon, lt and ne not
        {"compare_edges", "31", false},    // int32s le, ge when equal; eq, le, not gt at the epsilon; infinities eq
        {"loop_sum", "248500", false},     // sum of i / 2 - 1.25 over 0..999
        {"text_loop", "xxx", false},
        {"doubling_loop", "63", false},
        {"two_loads_ints", "-5", false},   // a - b * 4 of two int32 locals
        {"bool_local", "2", false},
        {"texts", "abcdab", false},
        {"numbers_of_two", "4", false},
        {"jump_inside", "11", false},
        {"countdown_real", "-0.50", false},
        {"join_into_local", "abababcd", false}, // s: "ab" (shorter, in place); t: "abab" + "cd"
        {"index_beneath", "", true},
        {"drop_results", "7", false},
        {"tail_stores", "3000275", false},
        {"tail_store_int32", "1", false}, // 2147483647 + 2147483647 wraps to -2, then + 3
        {"tail_store_text", "", true},
        {"other_counter", "15", false},
        {"other_counter_top", "114", false},
        {"other_stores", "29", false},
        {"array_plus_number", "", true},
        {"array_plus_constant", "", true},
        {"threaded_to_text", "", true},
        {"drop_unset", "", true},
        {"text_and_number", "", true},
        {"text_then_sum", "", true},
        {"texts_subtracted", "", true},
        {"text_on_top", "", true},
        {"unset_local", "", true},
        {"step_small", "2", false},
        {"step_big", "4", false},
        {"step_text", "", true},
        {"compare_text_local", "", true},
        {"pass_number", "5", false},
        {"pass_text", "", true},
        {"pair_number", "1", false},
        {"pair_raw_text", "", true},
        {"raw_int_argument", "", true},
        {"give_text_back", "ab", false},
        {"local_callee", "7", false},
        {"value_left_below", "6", false},
        {"fused_local_callee", "6", false},
        {"fused_misaligned_call", "6", false},
        {"zero_argument_call", "7", false},
        {"bt_argument", "30", false},
        {"bt_local_taken", "4", false},
    };
    // The bytecode is shared by all rows, and the trace names the program, since the failing
    // EXPECT itself lies in a helper.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        VMFusedExpectCase(bc, c.code, c.text, c.reports);
    }
}

TEST(VMFused, ReturnsGiveBackWhatTheirCallsTook)
{
    // A call's return releases the text argument it took, frees the locals object it made and
    // the value left below its result: once warm, a run leaves as many live blocks and pooled
    // objects as it found (the pool holds a few, so a locals object kept would take one), and
    // a text handed back has no reference but the result's, through either loop.
    TestWorld world;
    VMFusedAddBuiltins();
    TestBytecode bc(FUSED_PROGRAMS);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The two loops are measured separately and not compared with each other: a leak that both had
    // in common would pass a comparison, but not a count taken before and after.
    for (bool tableOnly : {false, true})
    {
        SCOPED_TRACE(tableOnly ? "one by one" : "fused");
        // give_text_back covers a counted argument, local_callee a locals object, value_left_below
        // a value under the result that holds a text, and run_fib many nested calls.
        for (const char* code : {"give_text_back", "local_callee", "value_left_below", "run_fib"})
        {
            SCOPED_TRACE(code);
            // Early runs may allocate things that are kept for later ones. Running the body
            // beforehand through the same loop keeps such one-time blocks out of the count.
            for (int warm = 0; warm < 2; ++warm)
                VMFusedRun(bc, code, tableOnly);
            // All three objects are taken before any is freed. Freeing each right after its
            // allocation could hand the same object out three times and leave only one in the
            // pool.
            TBObjectBase* seeds[3];
            for (TBObjectBase*& seed : seeds)
                seed = TBObjectBase_Alloc(1, VALUE_KIND_UNSET, true);
            for (TBObjectBase* seed : seeds)
                TBObjectBase_Free(seed, false);
            // Both counts are taken after the warm runs and the seeding, directly before the
            // measured run; anything allocated between here and that run would look like a leak.
            // The two are needed together, because an object taken from the pool and not returned
            // changes the pool's count without adding a live block.
            const int64_t blocks = MemoryManager::LiveBlocks();
            const int32_t pooled = TBObjectBase_PoolCount();
            const VMFusedOutcome out = VMFusedRun(bc, code, tableOnly);
            // A body that stopped at an error would not have gone through its returns, so the
            // counts below mean something only when nothing was reported.
            EXPECT_TRUE(out.report.empty()) << out.report;
            EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
            EXPECT_EQ(TBObjectBase_PoolCount(), pooled);
        }
        RuntimeErrorTrap trap;
        VM_TraceOn = tableOnly;
        // Run directly and not through VMFusedRun, which releases the result before it returns and
        // so leaves no reference count to look at.
        ScriptValue text = bc.Run("give_text_back", nullptr, nullptr);
        VM_TraceOn = false;
        // An ASSERT, since the next line follows the text pointer, which is valid only for a
        // String. The tracing flag is already back to false at this point, so leaving the test
        // early doesn't carry it into the next one.
        ASSERT_EQ(text.kind, static_cast<uint32_t>(ValueKind::String)) << trap.LastReport();
        // The joined "ab" was an argument of same and then its result. A count of 2 would mean
        // that the call's own reference to the argument was not released on return.
        EXPECT_EQ(text.str->refCount.load(), 1);
        // The result belongs to the test, which holds the last reference to it.
        ScriptValue_Release(&text);
    }
}

TEST(VMFused, DroppedBuiltinResultsLeaveTheStackAsThePopsDo)
{
    // Each dropped result goes with its arguments: the probe after them finds nothing on the
    // stack, through either loop; an unset result stops the body before the probe.
    TestWorld world;
    VMFusedAddBuiltins();
    TestBytecode bc(FUSED_PROGRAMS);
    ASSERT_TRUE(bc.loaded) << bc.error;
    for (bool tableOnly : {false, true})
    {
        // Names the loop in a failure, since the checks below are the same for both.
        SCOPED_TRACE(tableOnly ? "one by one" : "fused");
        // The record is global and counts calls, so it is cleared before each run. For the same
        // reason the bodies go through VMFusedRun one loop at a time: the helper that compares
        // both loops would run the probe twice and the count would be 2.
        Probe = ProbeRecord{};
        EXPECT_EQ(VMFusedRun(bc, "drop_results", tableOnly).text, "7");
        EXPECT_EQ(Probe.calls, 1);
        // Zero means that the three dropped results and the two arguments of t_sum are all gone.
        // An entry left behind by any of the calls would still lie on the stack when the probe
        // runs.
        EXPECT_EQ(Probe.depth, 0);
        Probe = ProbeRecord{};
        const VMFusedOutcome unset = VMFusedRun(bc, "drop_unset", tableOnly);
        // The wording is checked as well, because another error would also stop the body before
        // the probe and look the same in the call count.
        EXPECT_NE(unset.report.find("DoPopNull : Could not find variable"), std::string::npos) << unset.report;
        // drop_unset has its probe after the failing popz, so a single call here would mean that
        // the body went on past the error.
        EXPECT_EQ(Probe.calls, 0);
    }
}

TEST(VMFused, EveryFormOfAnArgumentReadGivesWhatItsInstructionsGive)
{
    // argument0 and argument1 read through the argument scope, the built-in variable and the
    // plain variable of self: each form gives the same through the fused sequences as one
    // instruction at a time, and the three forms agree wherever the script has the argument.
    TestWorld world;
    // Comes before the source is assembled, because its programs name built-in variables in a
    // .builtin line.
    Variable_BuiltIn_Init();
    TestBytecode bc(ARGUMENT_FORMS);
    ASSERT_TRUE(bc.loaded) << bc.error;
    world.AddObject(0, "obj_args");
    world.Link();
    // The plain form reads variables of self, so it needs a real instance; the object is added and
    // the world linked before one is spawned.
    CInstance* self = world.Spawn(0);
    for (const char* program : {"run_sum_", "run_pick_", "run_texts_", "run_past_"})
    {
        std::string scopeText;
        // "scope" has to stay first in this list: its text is kept and the other two forms are
        // compared with it.
        for (const char* form : {"scope", "builtin", "plain"})
            for (CInstance* who : {self, static_cast<CInstance*>(nullptr)})
            {
                const std::string code = std::string(program) + form;
                SCOPED_TRACE(code + (who ? " with self" : " without self"));
                // Agreement between the loops is required in every combination, also in those the
                // checks below skip, so a missing argument or a missing self must lead to the same
                // outcome in both.
                const VMFusedOutcome fused = VMFusedRunAgreeing(bc, code.c_str(), who);
                const bool hasArgument = std::string(program) != "run_past_";
                const bool readsSelf = std::string(form) == "plain";
                // The argument scope has no argument2 to give: the number beneath is not it.
                if (!hasArgument && std::string(form) == "scope")
                {
                    // Three values were pushed but the call took two, so 5 lies just under the
                    // arguments. Reading by position without a check against the count would
                    // return 5 + 9 and report nothing.
                    EXPECT_NE(fused.report, "");
                }
                // Past this line only the cases are left in which the read should succeed: the
                // argument exists and, for the plain form, there is a self to read it from. For
                // the others no particular result is required beyond the agreement already
                // checked.
                if (!hasArgument || (readsSelf && !who)) continue;
                EXPECT_EQ(fused.report, "");
                if (std::string(form) == "scope")
                {
                    // Set by the run with self and again by the one without; the later forms are
                    // compared with the second.
                    scopeText = fused.text;
                }
                else
                {
                    EXPECT_EQ(fused.text, scopeText);
                }
            }
        if (std::string(program) != "run_past_")
        {
            // Guards the comparisons above: if every form gave an empty text they would all be
            // equal, and the test would pass without having shown anything.
            EXPECT_NE(scopeText, "");
        }
    }
    // The sums, whichever order the arguments arrive in.
    EXPECT_EQ(VMFusedRun(bc, "run_sum_builtin", false).text, "7.50");
    // This form is given the instance because its variables are looked up in self. The arguments
    // are 4.5 and 3, as in the other forms.
    EXPECT_EQ(VMFusedRun(bc, "run_sum_plain", false, self).text, "7.50");
}

TEST(VMFused, ReturnedOperationsGiveWhatTheOperationAndReturnGive)
{
    TestWorld world;
    VMFusedAddBuiltins();
    TestBytecode bc(RETURNED_OPERATIONS);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The kinds are written as uint32_t because the outcome keeps the raw tag and not the
    // enumeration.
    constexpr uint32_t real = static_cast<uint32_t>(ValueKind::Real);
    constexpr uint32_t int32 = static_cast<uint32_t>(ValueKind::Int32);
    constexpr uint32_t text = static_cast<uint32_t>(ValueKind::String);
    struct Case
    {
        const char* code;
        const char* text; // "" to check only that both loops agree
        // Compared only for rows with a text, so the 0 in the row of sub_text is a filler and says
        // nothing about the kind a failed run gives.
        uint32_t kind;
        bool reports;
    } cases[] = {
        {"add_reals", "6.75", real, false},
        {"sub_ints", "-7", int32, false},
        {"mul_int_real", "7.50", real, false},
        {"add_wraps", "-2147483648", int32, false}, // int32 arithmetic wraps
        {"add_texts", "abcd", text, false},         // not two numbers: the operation's own handler
        {"sub_text", "", 0, true},
        {"add_outermost", "2.50", real, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // The order of the operands matters in these rows: sub_ints has 3 as argument0 and 10 as
        // argument1, hence -7, and add_wraps adds 1 to 2147483647, which as an int32 becomes
        // -2147483648.
        const VMFusedOutcome fused = VMFusedExpectCase(bc, c.code, c.text, c.reports);
        if (*c.text)
        {
            // The text can't show whether the joined operation kept int32 operands an int32 or
            // turned them into a real, as a whole number prints without a fraction for both.
            EXPECT_EQ(fused.kind, c.kind);
        }
    }
    for (bool tableOnly : {false, true})
    {
        SCOPED_TRACE(tableOnly ? "one by one" : "fused");
        Probe = ProbeRecord{};
        // add_dropped throws the sum away and then calls the probe, so a depth of 0 shows that the
        // joined operation and return removed the arguments and left just the one result for popz
        // to take.
        EXPECT_EQ(VMFusedRun(bc, "add_dropped", tableOnly).report, "");
        EXPECT_EQ(Probe.calls, 1);
        EXPECT_EQ(Probe.depth, 0);
    }
}

TEST(VMFused, CounterStepsGiveWhatTheirInstructionsGive)
{
    // A loop's counter step (i = i op k, then b to the test of i) for each compare kind, both
    // branches, each encoding of the two constants and counters that start as reals, int32s and
    // a bool, or as what the step's operation refuses. Each result is n * 1000 + i.
    TestWorld world;
    VMFusedAddBuiltins();
    TestBytecode bc(COUNTER_LOOPS);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // To work out a row, count the steps and add the final counter. up_le_long runs for 0 to 9000,
    // which is 9001 steps, and stops at 9001: 9001000 + 9001 = 9010001. down_gt_real takes 7 steps
    // and ends at -0.5, so 6999.50. int32_wraps takes 3 steps and ends at -2147483648, so
    // -2147480648. quarters_le still runs at exactly 1, which makes 5 steps and 1.25.
    struct Case
    {
        const char* code;
        const char* text; // "" to check only that both loops agree
        bool reports;
    } cases[] = {
        {"up_lt", "5005", false},
        {"up_le_long", "9010001", false},
        {"down_gt_real", "6999.50", false},       // 10, 8.5 .. 1 are above 0.5
        {"int32_wraps", "-2147480648", false},    // three steps, then the int32 wraps below 0
        {"int32_down", "5000", false},
        {"int32_real_step", "3003.25", false},    // 1, 1.75, 2.5 below 3
        {"until_eq_bt", "3006", false},
        {"while_ne", "3009", false},
        {"quarters_le", "5001.25", false},
        {"down_lt_bt", "4006", false},
        {"bool_start", "3004", false},
        {"tenths_epsilon", "3000.30", false},
        {"text_counter", "", true},
        {"unset_counter", "", true},
        {"halving_mul", "4006.25", false},   // a multiplying step is no counter step: 100, 50, 25, 12.5 above 10
        {"step_from_other", "5006", false},  // i = j + 1 steps by 2; j ends at 5
        {"sum_text_second", "", true},
        {"sum_unset_second", "", true},
        {"sum_same_local", "-1.50", false}, // (3 - 3 * 2) * 0.5
    };
    // A loop whose exit test is decided wrongly could also run on without end, so a hang in this
    // test points to a compare or a branch just as a wrong number does.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        VMFusedExpectCase(bc, c.code, c.text, c.reports);
    }
}

namespace
{
// Loops whose stores go on with a branch to a plain instruction, loads of argumentN with a
// constant operation, an operation joined to the value beneath it, and loops whose store is
// followed by the comparison of the loop's test run at once.
const char* const FUSED_MORE_PROGRAMS = R"(
.builtin argument0

.code fzm_ident
.script fzm_ident
.arguments 1
    push.v $#0$ -13
    ret.v

.code fzm_arg_plus
.script fzm_arg_plus
.arguments 1
    push.b.v $argument0$
    push.e 3
    add.i.v
    pop.v.v $fzm_r$ global
    push.v $fzm_r$ global
    ret.v

.code fzm_arg_call
.script fzm_arg_call
.arguments 1
    push.b.v $argument0$
    push.e 2
    mul.i.v
    call.i fzm_ident 1
    ret.v

.code fzm_run_arg_plus
    push.d 4.5
    conv.d.v
    call.i fzm_arg_plus 1
    ret.v

.code fzm_run_arg_plus_text
    push.s "ab"
    conv.s.v
    call.i fzm_arg_plus 1
    ret.v

.code fzm_run_arg_call
    push.i 21
    conv.i.v
    call.i fzm_arg_call 1
    ret.v

.code fzm_top_plus
.locals 1
    push.d 4
    pop.v.d $a$ local
    call.i t_five 0
    push.l.v $a$
    push.e 2
    mul.i.v
    add.v.v
    ret.v

.code fzm_top_text
.locals 1
    push.d 4
    pop.v.d $a$ local
    call.i vmfused_text 0
    push.l.v $a$
    push.e 2
    mul.i.v
    sub.v.v
    ret.v

.code fzm_vars_jump
.locals 2
    push.e 0
    pop.v.i $i$ local
    push.e 3
    pop.v.i $s$ local
top:
    push.l.v $i$
    push.e 5
    set.i.v ge
    bt done
    push.l.v $s$
    push.l.v $i$
    add.v.v
    pop.v.v $s$ local
    b step
step:
    push.l.v $i$
    push.e 1
    add.i.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $s$
    ret.v

.code fzm_const_jump
.locals 3
    push.e 0
    pop.v.i $i$ local
    push.e 0
    pop.v.i $s$ local
top:
    push.l.v $i$
    push.e 4
    set.i.v ge
    bt done
    push.l.v $s$
    push.e 10
    add.i.v
    pop.v.v $s$ local
    b step
step:
    call.i t_one 0
    push.e 1
    mul.i.v
    pop.v.v $t$ local
    b bump
bump:
    push.l.v $i$
    push.l.v $t$
    add.v.v
    pop.v.v $i$ local
    b top
done:
    push.l.v $s$
    ret.v

.code fzm_loads_store
.locals 3
    push.d 4
    pop.v.d $a$ local
    push.e 2
    pop.v.i $b$ local
    push.l.v $a$
    push.l.v $b$
    push.e 3
    mul.i.v
    add.v.v
    push.e 1
    add.i.v
    pop.v.v $c$ local
    push.l.v $c$
    ret.v

.code fzm_loads_store_text
.locals 3
    push.s "ab"
    pop.v.s $a$ local
    push.e 2
    pop.v.i $b$ local
    push.l.v $a$
    push.l.v $b$
    push.e 3
    mul.i.v
    sub.v.v
    push.e 1
    add.i.v
    pop.v.v $c$ local
    push.l.v $c$
    ret.v
)";

// The loop counting j up while i (set from j after each step, the store followed by the loop's
// test) passes TEST: CONSTANT, the comparison and the branch out. i and j start as int32 values
// when asked (they stay int32s), else as reals.
std::string VMFusedThreadedLoop(const std::string& name, const std::string& test, bool int32)
{
    // Both starts are 0 and print alike; passing through vmfused_int32 is what makes the counter
    // an int32. The text is used twice below, once for i and once for j, so both have the same
    // kind.
    const std::string zero = int32 ? "    push.d 0\n    conv.d.v\n    call.i vmfused_int32 1\n"
                                   : "    push.d 0\n    conv.d.v\n";
    // test ends in the bare bf or bt, and the label is added after it. i is set to j + 0, so the
    // store before the b to the top follows an operation while the value stays that of j. With a
    // limit of 5 the pair runs 0, 1, 2, 3, 4, 5 and the result is 5 for ne, eq and ge alike; ne
    // and eq depend on i meeting 5 exactly.
    return ".code " + name + "\n.locals 2\n" + zero + "    pop.v.v $i$ local\n" + zero +
           "    pop.v.v $j$ local\ntop:\n"
           "    push.l.v $i$\n" +
           test +
           " done\n    push.l.v $j$\n    push.e 1\n    add.i.v\n    pop.v.v $j$ local\n    push.l.v $j$\n"
           "    push.e 0\n    add.i.v\n    pop.v.v $i$ local\n    b top\ndone:\n    push.l.v $j$\n    ret.v\n";
}
} // namespace

TEST(VMFused, JumpsArgumentLoadsAndThreadedTestsGiveWhatTheirInstructionsGive)
{
    TestWorld world;
    // Needed before assembly for the .builtin line of the programs, as vmfused_int32 and the
    // others are for the calls by name.
    Variable_BuiltIn_Init();
    VMFusedAddBuiltins();
    // One row makes one generated program: its name, the instructions from the constant to the
    // branch, and whether the counters start as int32 values.
    struct Threaded
    {
        const char* name;
        const char* test;
        bool int32;
    };
    // The rows with ne leave through bf, when the compare fails, and those with eq or ge through
    // bt, when it holds; a mismatched pair would leave at the first test with 0. The last row
    // compares an integer constant with counters that start as reals.
    const Threaded threaded[] = {
        {"fzm_ne_double", "    push.d 5\n    set.d.v ne\n    bf", false},
        {"fzm_ge_double", "    push.d 5\n    set.d.v ge\n    bt", false},
        {"fzm_eq_double", "    push.d 5\n    set.d.v eq\n    bt", false},
        {"fzm_ne_int", "    push.i 5\n    set.i.v ne\n    bf", true},
        {"fzm_eq_int", "    push.i 5\n    set.i.v eq\n    bt", true},
        {"fzm_ge_int", "    push.e 5\n    set.i.v ge\n    bt", true},
        {"fzm_ne_real_int", "    push.i 5\n    set.i.v ne\n    bf", false},
    };
    std::string source = FUSED_MORE_PROGRAMS;
    // The names in the rows become labels of the joined source, so they have to differ from each
    // other and from the programs written out above.
    for (const Threaded& t : threaded)
        source += VMFusedThreadedLoop(t.name, t.test, t.int32);
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // fzm_run_arg_plus is 4.5 + 3 = 7.50 by way of a global, and fzm_run_arg_call is 21 * 2 = 42.
    // fzm_top_plus adds 4 * 2 to the 5 a call left beneath, which makes 13. fzm_const_jump adds 10
    // in each of four rounds, and its b step and b bump lead to the very next instruction, so the
    // jumps change nothing but what follows the store.
    struct Case
    {
        const char* code;
        const char* text;
        bool reports;
    } cases[] = {
        {"fzm_run_arg_plus", "7.50", false},
        {"fzm_run_arg_plus_text", "", true},
        {"fzm_run_arg_call", "42", false},
        {"fzm_top_plus", "13", false},
        {"fzm_top_text", "", true},
        {"fzm_vars_jump", "13", false}, // 3 + 0 + 1 + 2 + 3 + 4
        {"fzm_const_jump", "40", false},
        {"fzm_loads_store", "11", false}, // 4 + 2 * 3 + 1
        {"fzm_loads_store_text", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        VMFusedExpectCase(bc, c.code, c.text, c.reports);
    }
    for (const Threaded& t : threaded)
    {
        SCOPED_TRACE(t.name);
        // Every row shares the result 5, because all of the loops count from 0 and leave when the
        // counter reaches the limit, whatever the compare or the kind of the counter.
        VMFusedExpectCase(bc, t.name, "5", false);
    }
}
#endif
