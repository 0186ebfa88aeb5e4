// cfft_passes.h - the complex transform's Stockham passes (cfft.cpp gives
// their layout), written once over a lane type: the butterflies of radix 2,
// 3, 4, 5, 8 and of any odd prime up to cfft_max_prime, and the pass that
// runs them.  Every kind gives the same bits because every kind runs this
// one text: a lane holds LANES complex values, and each lane takes the same
// operations in the same order as one complex value would (no fused
// multiply-add in any lane operation).
//
// A kernel file includes this inside its own unnamed namespace (so each
// kind's copy stays its own), after it has defined:
//   LANES, lane      how many complex values a lane holds (1 or 2), its type
//   LANE_FN          the attributes of a helper inlined into a pass
//   LANE_PASS        the attributes of a pass (the vector target, if any)
//   add, sub, scale, times_i, times_minus_i, times_one_minus_i,
//   times_minus_one_minus_i, cmul, zero()
//                    the arithmetic of cpx.h, lane by lane
//   load(p)          lanes from p[0 .. LANES)
//   load_one(p)      p[0] in the first lane, zeros in the others
//   load_apart(p, d) lane l from p[l d]
//   broadcast(p)     p[0] in every lane
//   store(p, a), store_one(p, a), store_apart(p, d, a)
//                    the stores matching load, load_one and load_apart
// It has no include guard: each kernel file includes it once.

// The roots of a prime radix p, as the butterfly takes them: re[t][r] and
// im[t][r] are the parts of exp(-2 pi i (r t mod p) / p).
struct odd_roots {
    std::size_t p;
    double re[cfft_max_prime / 2 + 1][cfft_max_prime / 2 + 1];
    double im[cfft_max_prime / 2 + 1][cfft_max_prime / 2 + 1];
};

// Butterfly of radix p: o[t] for t = 0 .. p-1 from the inputs a[r] and the
// twiddles w[t] (t >= 1).
LANE_FN void bf2(const lane *a, const lane *w, lane *o, const odd_roots *)
{
    o[0] = add(a[0], a[1]);
    o[1] = cmul(sub(a[0], a[1]), w[1]);
}

LANE_FN void bf3(const lane *a, const lane *w, lane *o, const odd_roots *)
{
    const lane sum = add(a[1], a[2]);
    const lane mid = sub(a[0], scale(sum, 0.5));
    const lane rot = times_minus_i(scale(sub(a[1], a[2]), CFFT_SIN_60));
    o[0] = add(a[0], sum);
    o[1] = cmul(add(mid, rot), w[1]);
    o[2] = cmul(sub(mid, rot), w[2]);
}

LANE_FN void bf4(const lane *a, const lane *w, lane *o, const odd_roots *)
{
    const lane t0 = add(a[0], a[2]);
    const lane t1 = sub(a[0], a[2]);
    const lane t2 = add(a[1], a[3]);
    const lane t3 = times_minus_i(sub(a[1], a[3]));
    o[0] = add(t0, t2);
    o[1] = cmul(add(t1, t3), w[1]);
    o[2] = cmul(sub(t0, t2), w[2]);
    o[3] = cmul(sub(t1, t3), w[3]);
}

LANE_FN void bf5(const lane *a, const lane *w, lane *o, const odd_roots *)
{
    const lane t1 = add(a[1], a[4]);
    const lane t2 = add(a[2], a[3]);
    const lane t3 = sub(a[1], a[4]);
    const lane t4 = sub(a[2], a[3]);
    const lane m1 = add(a[0], add(scale(t1, CFFT_COS_72), scale(t2, CFFT_COS_144)));
    const lane m2 = add(a[0], add(scale(t1, CFFT_COS_144), scale(t2, CFFT_COS_72)));
    const lane n1 = times_minus_i(add(scale(t3, CFFT_SIN_72), scale(t4, CFFT_SIN_144)));
    const lane n2 = times_minus_i(sub(scale(t3, CFFT_SIN_144), scale(t4, CFFT_SIN_72)));
    o[0] = add(a[0], add(t1, t2));
    o[1] = cmul(add(m1, n1), w[1]);
    o[2] = cmul(add(m2, n2), w[2]);
    o[3] = cmul(sub(m2, n2), w[3]);
    o[4] = cmul(sub(m1, n1), w[4]);
}

// Radix 8 as radix 2 then radix 4: b_r = a_r + a_(r+4) gives the even
// outputs, c_r = (a_r - a_(r+4)) exp(-2 pi i r / 8) the odd ones.
LANE_FN void bf8(const lane *a, const lane *w, lane *o, const odd_roots *)
{
    const lane b0 = add(a[0], a[4]);
    const lane b1 = add(a[1], a[5]);
    const lane b2 = add(a[2], a[6]);
    const lane b3 = add(a[3], a[7]);
    const lane c0 = sub(a[0], a[4]);
    const lane c1 = scale(times_one_minus_i(sub(a[1], a[5])), CFFT_HALF_SQRT2);
    const lane c2 = times_minus_i(sub(a[2], a[6]));
    const lane c3 = scale(times_minus_one_minus_i(sub(a[3], a[7])), CFFT_HALF_SQRT2);
    const lane e0 = add(b0, b2), e1 = sub(b0, b2), e2 = add(b1, b3);
    const lane e3 = times_minus_i(sub(b1, b3));
    const lane o0 = add(c0, c2), o1 = sub(c0, c2), o2 = add(c1, c3);
    const lane o3 = times_minus_i(sub(c1, c3));
    o[0] = add(e0, e2);
    o[1] = cmul(add(o0, o2), w[1]);
    o[2] = cmul(add(e1, e3), w[2]);
    o[3] = cmul(add(o1, o3), w[3]);
    o[4] = cmul(sub(e0, e2), w[4]);
    o[5] = cmul(sub(o0, o2), w[5]);
    o[6] = cmul(sub(e1, e3), w[6]);
    o[7] = cmul(sub(o1, o3), w[7]);
}

// Radix p, an odd prime up to cfft_max_prime, by pairing inputs r and p - r:
// with u = a_r + a_(p-r), v = a_r - a_(p-r) and w^(rt) = c + i s',
// output t is a_0 + sum(u c) + i sum(v s') and output p - t the conjugate
// combination a_0 + sum(u c) - i sum(v s').
LANE_FN void bf_odd(const lane *a, const lane *w, lane *o, const odd_roots *c)
{
    const std::size_t p = c->p;
    const std::size_t half = (p - 1) / 2;
    lane u[cfft_max_prime / 2];
    lane v[cfft_max_prime / 2];
    lane total = a[0];
    for (std::size_t r = 1; r <= half; r++) {
        u[r - 1] = add(a[r], a[p - r]);
        v[r - 1] = sub(a[r], a[p - r]);
        total = add(total, u[r - 1]);
    }
    o[0] = total;
    for (std::size_t t = 1; t <= half; t++) {
        lane even = a[0];
        lane odd = zero();
        for (std::size_t r = 1; r <= half; r++) {
            even = add(even, scale(u[r - 1], c->re[t][r]));
            odd = add(odd, scale(v[r - 1], c->im[t][r]));
        }
        o[t] = cmul(add(even, times_i(odd)), w[t]);
        o[p - t] = cmul(sub(even, times_i(odd)), w[p - t]);
    }
}

typedef void butterfly(const lane *, const lane *, lane *, const odd_roots *);

// One pass of radix p (P, or c->p when P is 0): inputs s (j + r m) + q,
// outputs s (p j + t) + q, twiddle t of butterfly j the root j t s of the
// transform's order.  The lanes take neighbouring columns q of one
// butterfly, which share its twiddles; where the stride s is 1 (the first
// pass) a butterfly has one column, so the lanes take neighbouring
// butterflies j instead, each with its own twiddles.  Columns or
// butterflies left over take one lane.
template <std::size_t P, butterfly BF>
LANE_PASS void run_pass(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m,
                        const odd_roots *c)
{
    const std::size_t p = P ? P : c->p;
    // Arrays of a fixed radix's size, so that the compiler keeps them in
    // registers; a is set for the compiler, which cannot see p <= the size.
    const std::size_t size = P ? P : cfft_max_prime;
    lane a[size] = {};
    lane w[size];
    lane o[size];
    if (LANES > 1 && s == 1) {
        std::size_t j = 0;
        for (; j + LANES <= m; j += LANES) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load(x + j + r * m);
            VELKOR_UNROLL
            for (std::size_t t = 1; t < p; t++)
                w[t] = load_apart(roots + j * t, t);
            BF(a, w, o, c);
            VELKOR_UNROLL
            for (std::size_t t = 0; t < p; t++)
                store_apart(y + p * j + t, p, o[t]);
        }
        for (; j < m; j++) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load_one(x + j + r * m);
            VELKOR_UNROLL
            for (std::size_t t = 1; t < p; t++)
                w[t] = load_one(roots + j * t);
            BF(a, w, o, c);
            VELKOR_UNROLL
            for (std::size_t t = 0; t < p; t++)
                store_one(y + p * j + t, o[t]);
        }
        return;
    }
    for (std::size_t j = 0; j < m; j++) {
        VELKOR_UNROLL
        for (std::size_t t = 1; t < p; t++)
            w[t] = broadcast(roots + j * t * s);
        const cpx *in = x + s * j;
        cpx *out = y + s * p * j;
        std::size_t q = 0;
        for (; q + LANES <= s; q += LANES) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load(in + q + r * s * m);
            BF(a, w, o, c);
            VELKOR_UNROLL
            for (std::size_t t = 0; t < p; t++)
                store(out + q + t * s, o[t]);
        }
        for (; LANES > 1 && q < s; q++) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load_one(in + q + r * s * m);
            BF(a, w, o, c);
            VELKOR_UNROLL
            for (std::size_t t = 0; t < p; t++)
                store_one(out + q + t * s, o[t]);
        }
    }
}

// One pass of radix p (2, 3, 4, 5, 8 or an odd prime up to cfft_max_prime)
// of a transform of order n at stride s over m butterflies, from x into y.
LANE_PASS void pass(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                    std::size_t m, std::size_t p)
{
    switch (p) {
    case 2: run_pass<2, bf2>(x, y, roots, s, m, nullptr); return;
    case 3: run_pass<3, bf3>(x, y, roots, s, m, nullptr); return;
    case 4: run_pass<4, bf4>(x, y, roots, s, m, nullptr); return;
    case 5: run_pass<5, bf5>(x, y, roots, s, m, nullptr); return;
    case 8: run_pass<8, bf8>(x, y, roots, s, m, nullptr); return;
    default: break;
    }
    odd_roots c;
    c.p = p;
    for (std::size_t t = 1; t <= (p - 1) / 2; t++)
        for (std::size_t r = 1; r <= (p - 1) / 2; r++) {
            c.re[t][r] = roots[r * t % p * (n / p)].re;
            c.im[t][r] = roots[r * t % p * (n / p)].im;
        }
    run_pass<0, bf_odd>(x, y, roots, s, m, &c);
}
