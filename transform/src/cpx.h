// cpx.h - complex doubles and their arithmetic, written once for the complex
// transform's passes and the paths of fht built on them.  Each helper is the
// plain formula, so its roundings are those of the expression as written.
#ifndef VELKOR_CPX_H
#define VELKOR_CPX_H

struct cpx {
    double re;
    double im;
};

inline cpx add(cpx a, cpx b)
{
    return {a.re + b.re, a.im + b.im};
}
inline cpx sub(cpx a, cpx b)
{
    return {a.re - b.re, a.im - b.im};
}
inline cpx scale(cpx a, double f)
{
    return {a.re * f, a.im * f};
}
inline cpx conj(cpx a)
{
    return {a.re, -a.im};
}
inline cpx cmul(cpx a, cpx b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// i a and -i a: exact.
inline cpx times_i(cpx a)
{
    return {-a.im, a.re};
}
inline cpx times_minus_i(cpx a)
{
    return {a.im, -a.re};
}
// a (1 - i) and a (-1 - i), one rounding a part: the radix-8 butterfly's
// turns by exp(-pi i / 4) and exp(-3 pi i / 4) before their sqrt(1/2).
inline cpx times_one_minus_i(cpx a)
{
    return {a.re + a.im, a.im - a.re};
}
inline cpx times_minus_one_minus_i(cpx a)
{
    return {a.im - a.re, -(a.re + a.im)};
}

#endif
