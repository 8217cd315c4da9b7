// Function_Math: the general built-ins (numbers, random numbers, type tests, conversions,
// text and arrays), their registration, and the direct entry points compiled code calls.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// Adds every built-in of this module to the built-in table, in its fixed order (119 rows).
void Function_Math_Register();
// Puts the comparison epsilon back to its start value (0.00001).
void Function_Math_Reset();

// ---- Direct entry points (plain numbers, no argument values) -------------------------------
double Math_Abs(double x);
// Double-precision cosine; a magnitude below the float 1e-5 becomes 0.
double Math_Cos(double radians);
// x * pi / 180 with pi rounded to float precision and used as a double.
double Math_DegToRad(double degrees);
// max / min over argument pointers: a copy of the winning argument in result (real 0 for none).
ScriptValue* Math_MaxValue(ScriptValue* result, int argc, ScriptValue** args);
ScriptValue* Math_MinValue(ScriptValue* result, int argc, ScriptValue** args);
// Direction from (x1, y1) to (x2, y2) in degrees, counter-clockwise with y down, in [0, 360).
float Math_PointDirection(float x1, float y1, float x2, float y2);
// Uniform in [min(a, b), max(a, b)).
double Math_RandomRange(double a, double b);

// A signed 64-bit random number with the sign of n and magnitude below |n| (n != 0).
int64_t Random_Int64(int64_t n);
// The ascending order of two reals: 0 when a - b is 0, -1 when negative, else 1.
int Math_CompareReals(const double* a, const double* b);

// ---- Built-in bodies --------------------------------------------------------------------------
#define MATH_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Type tests and conversions.
MATH_BUILTIN(is_bool);
MATH_BUILTIN(is_real);
MATH_BUILTIN(is_string);
MATH_BUILTIN(is_array);
MATH_BUILTIN(is_undefined);
MATH_BUILTIN(is_int32);
MATH_BUILTIN(is_int64);
MATH_BUILTIN(is_ptr);
MATH_BUILTIN(is_vec3);
MATH_BUILTIN(is_vec4);
MATH_BUILTIN(is_matrix);
MATH_BUILTIN(is_nan);
MATH_BUILTIN(is_infinity);
MATH_BUILTIN(typeof);
MATH_BUILTIN(real);
MATH_BUILTIN(bool);
MATH_BUILTIN(string);
MATH_BUILTIN(int64);
MATH_BUILTIN(ptr);

// Arrays (written in place through the array the argument refers to).
MATH_BUILTIN(array_length_1d);
MATH_BUILTIN(array_length_2d);
MATH_BUILTIN(array_height_2d);
MATH_BUILTIN(array_get);
MATH_BUILTIN(array_set);
MATH_BUILTIN(array_set_pre);
MATH_BUILTIN(array_set_post);
MATH_BUILTIN(array_get_2D);
MATH_BUILTIN(array_set_2D);
MATH_BUILTIN(array_set_2D_pre);
MATH_BUILTIN(array_set_2D_post);
MATH_BUILTIN(array_equals);
MATH_BUILTIN(array_create);
MATH_BUILTIN(array_copy);

// Random numbers.
MATH_BUILTIN(random);
MATH_BUILTIN(random_range);
MATH_BUILTIN(irandom);
MATH_BUILTIN(irandom_range);
MATH_BUILTIN(random_use_old_version);
MATH_BUILTIN(random_set_seed);
MATH_BUILTIN(random_get_seed);
MATH_BUILTIN(randomize);

// Arithmetic, trigonometry and statistics.
MATH_BUILTIN(abs);
MATH_BUILTIN(round);
MATH_BUILTIN(floor);
MATH_BUILTIN(ceil);
MATH_BUILTIN(sign);
MATH_BUILTIN(frac);
MATH_BUILTIN(sqrt);
MATH_BUILTIN(sqr);
MATH_BUILTIN(exp);
MATH_BUILTIN(ln);
MATH_BUILTIN(log2);
MATH_BUILTIN(log10);
MATH_BUILTIN(sin);
MATH_BUILTIN(cos);
MATH_BUILTIN(tan);
MATH_BUILTIN(arcsin);
MATH_BUILTIN(arccos);
MATH_BUILTIN(arctan);
MATH_BUILTIN(arctan2);
MATH_BUILTIN(dsin);
MATH_BUILTIN(dcos);
MATH_BUILTIN(dtan);
MATH_BUILTIN(darcsin);
MATH_BUILTIN(darccos);
MATH_BUILTIN(darctan);
MATH_BUILTIN(darctan2);
MATH_BUILTIN(degtorad);
MATH_BUILTIN(radtodeg);
MATH_BUILTIN(power);
MATH_BUILTIN(logn);
MATH_BUILTIN(min);
MATH_BUILTIN(max);
MATH_BUILTIN(mean);
MATH_BUILTIN(median);
MATH_BUILTIN(choose);
MATH_BUILTIN(clamp);
MATH_BUILTIN(lerp);

// Text.
MATH_BUILTIN(string_format);
MATH_BUILTIN(chr);
MATH_BUILTIN(ansi_char);
MATH_BUILTIN(ord);
MATH_BUILTIN(string_length);
MATH_BUILTIN(string_pos);
MATH_BUILTIN(string_copy);
MATH_BUILTIN(string_char_at);
MATH_BUILTIN(string_ord_at);
MATH_BUILTIN(string_byte_length);
MATH_BUILTIN(string_byte_at);
MATH_BUILTIN(string_set_byte_at);
MATH_BUILTIN(string_delete);
MATH_BUILTIN(string_insert);
MATH_BUILTIN(string_lower);
MATH_BUILTIN(string_upper);
MATH_BUILTIN(string_repeat);
MATH_BUILTIN(string_letters);
MATH_BUILTIN(string_digits);
MATH_BUILTIN(string_lettersdigits);
MATH_BUILTIN(string_replace);
MATH_BUILTIN(string_replace_all);
MATH_BUILTIN(string_count);
MATH_BUILTIN(string_hash_to_newline);

// Geometry, the comparison epsilon and angles.
MATH_BUILTIN(point_distance);
MATH_BUILTIN(point_direction);
MATH_BUILTIN(lengthdir_x);
MATH_BUILTIN(lengthdir_y);
MATH_BUILTIN(point_distance_3d);
MATH_BUILTIN(dot_product);
MATH_BUILTIN(dot_product_normalised);
MATH_BUILTIN(dot_product_3d);
MATH_BUILTIN(dot_product_3d_normalised);
MATH_BUILTIN(math_set_epsilon);
MATH_BUILTIN(math_get_epsilon);
MATH_BUILTIN(angle_difference);
#undef MATH_BUILTIN

// The text form of a value in a new MemoryManager block the caller frees (starts at 256 bytes).
char* Value_ToNewString(const ScriptValue* value);
