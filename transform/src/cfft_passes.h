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
//   add, sub, scale, conj, times_i, times_minus_i, times_one_minus_i,
//   times_minus_one_minus_i, cmul, zero()
//                    the arithmetic of cpx.h, lane by lane
//   mul_parts(a, b)  each part of a times the same part of b
//   load(p)          lanes from p[0 .. LANES)
//   load_one(p)      p[0] in the first lane, zeros in the others
//   load_apart(p, d) lane l from p[l d]
//   load_pair(p, r)  the first lane from p, the second (if any) from r
//   widen(x)         lanes x[2l] + i x[2l + 1] from the floats x[0 .. 2 LANES)
//   broadcast(p)     p[0] in every lane
//   store(p, a), store_one(p, a), store_apart(p, d, a)
//                    the stores matching load, load_one and load_apart
//   store_two_apart(p, d, a, b)
//                    lane l of a to p[l d] and of b to p[l d + 1]
//   store_sums(minus, plus, d, a)
//                    minus[l d] = f(re - im) and plus[-l d] = f(re + im) of
//                    lane l's value (f: rounded to float), d = 1 or -1
//   store_sums_one(minus, plus, a)
//                    the same of the first lane only
// It has no include guard: each kernel file includes it once.
// Besides the passes it holds the two steps around them that run over whole
// arrays: the twiddles of a long transform's rows and columns, and the
// Hartley spectrum of paired samples from their complex transform.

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

// One pass of radix p (P, or c->p when P is 0) over b transforms
// interleaved (entry e of transform c at e b + c), with d = s b: inputs
// d (j + r m) + q, outputs d (p j + t) + q, twiddle t of butterfly j the
// root j t s of the transform's order.  The lanes take neighbouring
// columns q of one butterfly, which share its twiddles; where d is 1 (the
// first pass of one transform) a butterfly has one column, so the lanes
// take neighbouring butterflies j instead, each with its own twiddles.
// Columns or butterflies left over take one lane.  Each value takes the
// same operations whatever b is and whichever lane holds it.
template <std::size_t P, butterfly BF>
LANE_PASS void run_pass(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m,
                        std::size_t b, const odd_roots *c)
{
    const std::size_t p = P ? P : c->p;
    // Arrays of a fixed radix's size, so that the compiler keeps them in
    // registers; a is set for the compiler, which cannot see p <= the size.
    const std::size_t size = P ? P : cfft_max_prime;
    lane a[size] = {};
    lane w[size];
    lane o[size];
    const std::size_t d = s * b;
    if (LANES > 1 && d == 1) {
        std::size_t j = 0;
        for (; j + LANES <= m; j += LANES) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load(x + j + r * m);
            VELKOR_UNROLL
            for (std::size_t t = 1; t < p; t++)
                w[t] = load_apart(roots + j * t, t);
            BF(a, w, o, c);
            // Outputs t and t + 1 of both butterflies are neighbours.
            std::size_t t = 0;
            VELKOR_UNROLL
            for (; t + 1 < p; t += 2)
                store_two_apart(y + p * j + t, p, o[t], o[t + 1]);
            if (t < p)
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
        const cpx *in = x + d * j;
        cpx *out = y + d * p * j;
        std::size_t q = 0;
        for (; q + LANES <= d; q += LANES) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load(in + q + r * d * m);
            BF(a, w, o, c);
            VELKOR_UNROLL
            for (std::size_t t = 0; t < p; t++)
                store(out + q + t * d, o[t]);
        }
        for (; LANES > 1 && q < d; q++) {
            VELKOR_UNROLL
            for (std::size_t r = 0; r < p; r++)
                a[r] = load_one(in + q + r * d * m);
            BF(a, w, o, c);
            VELKOR_UNROLL
            for (std::size_t t = 0; t < p; t++)
                store_one(out + q + t * d, o[t]);
        }
    }
}

// One pass of radix p (2, 3, 4, 5, 8 or an odd prime up to cfft_max_prime)
// of b interleaved transforms of order n at stride s over m butterflies,
// from x into y.
LANE_PASS void pass(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                    std::size_t m, std::size_t p, std::size_t b)
{
    switch (p) {
    case 2: run_pass<2, bf2>(x, y, roots, s, m, b, nullptr); return;
    case 3: run_pass<3, bf3>(x, y, roots, s, m, b, nullptr); return;
    case 4: run_pass<4, bf4>(x, y, roots, s, m, b, nullptr); return;
    case 5: run_pass<5, bf5>(x, y, roots, s, m, b, nullptr); return;
    case 8: run_pass<8, bf8>(x, y, roots, s, m, b, nullptr); return;
    default: break;
    }
    odd_roots c;
    c.p = p;
    for (std::size_t t = 1; t <= (p - 1) / 2; t++)
        for (std::size_t r = 1; r <= (p - 1) / 2; r++) {
            c.re[t][r] = roots[r * t % p * (n / p)].re;
            c.im[t][r] = roots[r * t % p * (n / p)].im;
        }
    run_pass<0, bf_odd>(x, y, roots, s, m, b, &c);
}

// The roots exp(-2 pi i a / order) and exp(-2 pi i b / order) of g in one
// lane (the second ignored with one lane): hi times lo, as root_at.
LANE_FN lane roots_at(const root_gen *g, std::size_t a, std::size_t b)
{
    return cmul(load_pair(g->hi + (a >> g->shift), g->hi + (b >> g->shift)),
                load_pair(g->lo + (a & g->mask), g->lo + (b & g->mask)));
}

// The roots k and k + 1 of g in one lane (roots_at(g, k, k + 1)): while
// k + 1 carries into no bit of the first table's index, both share that
// entry and take neighbouring entries of the second, one load each instead
// of a load of two halves each; the same products.
LANE_FN lane roots_at_next(const root_gen *g, std::size_t k)
{
    if (((k + 1) & g->mask) == 0)
        return roots_at(g, k, k + 1);
    return cmul(broadcast(g->hi + (k >> g->shift)), load(g->lo + (k & g->mask)));
}

// The odd split's sums (fht_odd.cpp) for ODD_COLUMNS neighbouring columns
// j of one level of length p m, one column a double of the lanes: with
// u_r = y[j + r m] + y[j + (p - r) m] and v_r their difference, sum =
// y[j] + u_1 + ... and, for t = 1 .. (p - 1) / 2, re[t] = y[j] + sum_r u_r
// Re w_ab[t][r - 1] and im[t] = 0 + sum_r v_r Im w_ab[t][r - 1] (the table
// of cfft.h's ODD_ROOTS), each in ascending r as the scalar code forms them.
// out[0 ..) holds the sums, out[8 t ..) the re[t] and out[8 t + 4 ..) the
// im[t] of the four columns.
LANE_FN lane columns_at(const double *y)
{
    return load(reinterpret_cast<const cpx *>(y));
}
LANE_FN lane columns_at(const float *y)
{
    return widen(y);
}

template <typename T>
LANE_PASS void odd_sums(const T *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out)
{
    const std::size_t half = (p - 1) / 2;
    const std::size_t groups = ODD_COLUMNS / (2 * LANES);
    lane sum[ODD_COLUMNS / 2], a0[ODD_COLUMNS / 2];
    lane re[ODD_COLUMNS / 2][cfft_max_prime / 2 + 1], im[ODD_COLUMNS / 2][cfft_max_prime / 2 + 1];
    for (std::size_t g = 0; g < groups; g++) {
        a0[g] = columns_at(y + 2 * LANES * g);
        sum[g] = a0[g];
        for (std::size_t t = 1; t <= half; t++) {
            re[g][t] = a0[g];
            im[g][t] = zero();
        }
    }
    for (std::size_t r = 1; r <= half; r++)
        for (std::size_t g = 0; g < groups; g++) {
            const lane ar = columns_at(y + r * m + 2 * LANES * g);
            const lane br = columns_at(y + (p - r) * m + 2 * LANES * g);
            const lane u = add(ar, br);
            const lane v = sub(ar, br);
            sum[g] = add(sum[g], u);
            for (std::size_t t = 1; t <= half; t++) {
                re[g][t] = add(re[g][t], scale(u, w_ab[t * ODD_ROOTS + r - 1].re));
                im[g][t] = add(im[g][t], scale(v, w_ab[t * ODD_ROOTS + r - 1].im));
            }
        }
    for (std::size_t g = 0; g < groups; g++) {
        store(reinterpret_cast<cpx *>(out + 2 * LANES * g), sum[g]);
        for (std::size_t t = 1; t <= half; t++) {
            store(reinterpret_cast<cpx *>(out + 8 * t + 2 * LANES * g), re[g][t]);
            store(reinterpret_cast<cpx *>(out + 8 * t + 4 + 2 * LANES * g), im[g][t]);
        }
    }
}

// The same sums for one column, taken across the outputs t rather than
// across columns, for the columns a level has fewer than ODD_COLUMNS of (or
// left over): from uv[r] = {u_r, v_r} (r = 1 .. half) and a0, out[t - 1] =
// {a0 + sum_r u_r Re w_ab[r][t - 1], 0 + sum_r v_r Im w_ab[r][t - 1]} (the
// table as above, read by rows), each part in ascending r as the scalar
// code forms it (u c and c u are the same product), LANES outputs a lane;
// out receives half entries rounded up to whole lanes.  Up to eight lanes
// are carried together, so that each row of the table is read once for
// them and no sum waits on its own last addition.
template <std::size_t B>
LANE_FN void odd_across_block(const cpx *uv, double a0, std::size_t half, const cpx *w_ab, cpx *out)
{
    cpx first[LANES];
    for (std::size_t l = 0; l < LANES; l++)
        first[l] = {a0, 0.0};
    lane s[B];
    VELKOR_UNROLL
    for (std::size_t g = 0; g < B; g++)
        s[g] = load(first);
    for (std::size_t r = 1; r <= half; r++) {
        const lane f = broadcast(uv + r);
        const cpx *row = w_ab + r * ODD_ROOTS;
        VELKOR_UNROLL
        for (std::size_t g = 0; g < B; g++)
            s[g] = add(s[g], mul_parts(load(row + LANES * g), f));
    }
    VELKOR_UNROLL
    for (std::size_t g = 0; g < B; g++)
        store(out + LANES * g, s[g]);
}

LANE_PASS void odd_sums_across(const cpx *uv, double a0, std::size_t half, const cpx *w_ab,
                               cpx *out)
{
    const std::size_t block = 8 * LANES;
    std::size_t t = 0;
    for (; t + block <= half; t += block)
        odd_across_block<8>(uv, a0, half, w_ab + t, out + t);
    switch ((half - t + LANES - 1) / LANES) {
    case 8: odd_across_block<8>(uv, a0, half, w_ab + t, out + t); break;
    case 7: odd_across_block<7>(uv, a0, half, w_ab + t, out + t); break;
    case 6: odd_across_block<6>(uv, a0, half, w_ab + t, out + t); break;
    case 5: odd_across_block<5>(uv, a0, half, w_ab + t, out + t); break;
    case 4: odd_across_block<4>(uv, a0, half, w_ab + t, out + t); break;
    case 3: odd_across_block<3>(uv, a0, half, w_ab + t, out + t); break;
    case 2: odd_across_block<2>(uv, a0, half, w_ab + t, out + t); break;
    case 1: odd_across_block<1>(uv, a0, half, w_ab + t, out + t); break;
    default: break;
    }
}

// The same sums for the few columns (1 to ODD_COLUMNS - 1) of a level
// whose every column goes across its outputs, all at once and with no
// table: each root w_p^(rt) is read from wp (w_p^(k mod p) at wp[k], k <
// 2 p) where r t mod p falls, stepped by t as r grows, and serves every
// column.  Building the table cost as much as a column's sums.
// uv[c ODD_ROOTS + r] is column c's {u_r, v_r} (r = 1 .. half) and uv[c
// ODD_ROOTS] its {a0, 0}, where each sum starts (read as a pair, not built:
// a pair of doubles just stored one by one is slow to load whole).  Output
// t of column c, the level's column first + c, times the root (first + c)
// t twist of g, goes to z[c at_j + t - 1],
// the sequence the level's transforms take, in whole lanes (the fht_odd.cpp
// it would otherwise pass through stores each double alone).  Each sum
// takes the same operations in the same order as odd_sums_across, and each
// product the same as cmul with root_at.
struct odd_gathered {
    const cpx *uv;
    std::size_t half;
    const cpx *wp;
    std::size_t p;
    const root_gen *g;
    std::size_t twist;
    std::size_t first;
    cpx *z;
    std::size_t at_j;
};

// B lanes of outputs t0 + 1 .. of the C columns.
template <std::size_t C, std::size_t B>
LANE_FN void odd_gathered_block(const odd_gathered &o, std::size_t t0)
{
    lane s[C][B];
    VELKOR_UNROLL
    for (std::size_t c = 0; c < C; c++) {
        const lane first = broadcast(o.uv + c * ODD_ROOTS);
        VELKOR_UNROLL
        for (std::size_t g = 0; g < B; g++)
            s[c][g] = first;
    }
    // In bytes from wp, so that no address needs scaling: at[g] = r t mod
    // p of the lane's first output t = t0 + 1 + LANES g, whose step is
    // step[g]; the next output's root is r further on, below 2 p with no
    // reduction.  Lanes past half read roots too (t <= half + LANES - 1)
    // and are not stored.
    const char *base = reinterpret_cast<const char *>(o.wp);
    const std::size_t period = o.p * sizeof(cpx);
    std::size_t at[B], step[B];
    VELKOR_UNROLL
    for (std::size_t g = 0; g < B; g++)
        at[g] = step[g] = (t0 + 1 + LANES * g) * sizeof(cpx);
    for (std::size_t r = 1; r <= o.half; r++) {
        lane f[C];
        VELKOR_UNROLL
        for (std::size_t c = 0; c < C; c++)
            f[c] = broadcast(o.uv + c * ODD_ROOTS + r);
        const char *ahead = base + r * sizeof(cpx);
        VELKOR_UNROLL
        for (std::size_t g = 0; g < B; g++) {
            const lane w = load_pair(reinterpret_cast<const cpx *>(base + at[g]),
                                     reinterpret_cast<const cpx *>(ahead + at[g]));
            VELKOR_UNROLL
            for (std::size_t c = 0; c < C; c++)
                s[c][g] = add(s[c][g], mul_parts(w, f[c]));
            const std::size_t next = at[g] + step[g];
            at[g] = next >= period ? next - period : next;
        }
    }
    const root_gen copy = *o.g; // in registers: the stores could alias *o.g
    VELKOR_UNROLL
    for (std::size_t c = 0; c < C; c++) {
        VELKOR_UNROLL
        for (std::size_t g = 0; g < B; g++) {
            const std::size_t t = t0 + 1 + LANES * g, j = o.first + c;
            const lane v = cmul(s[c][g], roots_at(&copy, j * t * o.twist, j * (t + 1) * o.twist));
            cpx *to = o.z + c * o.at_j + t - 1;
            if (t + LANES - 1 <= o.half)
                store(to, v);
            else
                store_one(to, v);
        }
    }
}

// Outputs in blocks of B lanes, the rest in one smaller block.
template <std::size_t C, std::size_t B>
LANE_FN void odd_gathered_columns(const odd_gathered &o)
{
    const std::size_t half = o.half;
    std::size_t t = 0;
    for (; t + B * LANES <= half; t += B * LANES)
        odd_gathered_block<C, B>(o, t);
    switch ((half - t + LANES - 1) / LANES) {
    case 8: odd_gathered_block<C, (B < 8 ? B : 8)>(o, t); break;
    case 7: odd_gathered_block<C, (B < 7 ? B : 7)>(o, t); break;
    case 6: odd_gathered_block<C, (B < 6 ? B : 6)>(o, t); break;
    case 5: odd_gathered_block<C, (B < 5 ? B : 5)>(o, t); break;
    case 4: odd_gathered_block<C, (B < 4 ? B : 4)>(o, t); break;
    case 3: odd_gathered_block<C, 3>(o, t); break;
    case 2: odd_gathered_block<C, 2>(o, t); break;
    case 1: odd_gathered_block<C, 1>(o, t); break;
    default: break;
    }
}

LANE_PASS void odd_sums_gathered(const cpx *uv, std::size_t columns, std::size_t half,
                                 const cpx *wp, std::size_t p, const root_gen *g, std::size_t twist,
                                 std::size_t first, cpx *z, std::size_t at_j)
{
    const odd_gathered o = {uv, half, wp, p, g, twist, first, z, at_j};
    // As many outputs a block as leave the sums in registers.
    static_assert(ODD_COLUMNS == 4, "a case for each count of columns below ODD_COLUMNS");
    switch (columns) {
    case 1: odd_gathered_columns<1, 8>(o); return;
    case 2: odd_gathered_columns<2, 6>(o); return;
    case 3: odd_gathered_columns<3, 3>(o); return;
    default: return;
    }
}

// Paired samples x[2k] + i x[2k + 1], widened (exactly) to complex doubles
// in the split order of rows of q with p rows in all (cfft.h): pair k1 +
// p k2 goes to values[q k1 + k2], for the first rows rows.  One row
// (p = 1) is the natural order.  Rows are filled eight at a time, so that
// the eight neighbouring pairs of each k2, a cache line of samples, are
// read together once; one row after the other, every line would be read
// again for each of its eight rows, from the level-2 cache at best (at
// 3 2^16 samples, 786 KB, from beyond it: the loading took a fifth of a
// run).
LANE_PASS void widen_pairs(cpx *values, const float *x, std::size_t p, std::size_t rows,
                           std::size_t q)
{
    std::size_t k = 0;
    if (p == 1) {
        for (; k + LANES <= q; k += LANES)
            store(values + k, widen(x + 2 * k));
        for (; k < q; k++)
            values[k] = {x[2 * k], x[2 * k + 1]};
        return;
    }
    const std::size_t block = 8;
    std::size_t k1 = 0;
    for (; k1 + block <= rows; k1 += block)
        for (std::size_t k2 = 0; k2 < q; k2++) {
            const float *in = x + 2 * (k1 + p * k2);
            cpx *out = values + q * k1 + k2;
            VELKOR_UNROLL
            for (std::size_t l = 0; l < block; l += LANES)
                store_apart(out + q * l, q, widen(in + 2 * l));
        }
    for (; k1 < rows; k1++)
        for (std::size_t k2 = 0; k2 < q; k2++) {
            const std::size_t j = k1 + p * k2;
            values[q * k1 + k2] = {x[2 * j], x[2 * j + 1]};
        }
}

// out[k] = root_at(g, k step) for k < count: a pass's table of roots.
LANE_PASS void roots(cpx *out, std::size_t count, const root_gen *gen, std::size_t step)
{
    const root_gen copy = *gen; // in registers: the stores could alias *gen
    const root_gen *g = &copy;
    std::size_t k = 0;
    for (; k + LANES <= count; k += LANES)
        store(out + k, roots_at(g, k * step, (k + 1) * step));
    for (; k < count; k++)
        store_one(out + k, roots_at(g, k * step, k * step));
}

// y[j] = x[j] root_at(g, j stride) for j < count (y may be x), or where
// kept is set y[j] = x[j] kept[j], kept holding those roots already formed
// (by roots with the same g and stride, so the product is the same).
LANE_PASS void twiddle(cpx *y, const cpx *x, std::size_t count, const root_gen *gen,
                       std::size_t stride, const cpx *kept)
{
    std::size_t j = 0;
    if (kept) {
        for (; j + LANES <= count; j += LANES)
            store(y + j, cmul(load(x + j), load(kept + j)));
        for (; j < count; j++)
            store_one(y + j, cmul(load_one(x + j), load_one(kept + j)));
        return;
    }
    const root_gen copy = *gen; // in registers: the stores could alias *gen
    const root_gen *g = &copy;
    for (; j + LANES <= count; j += LANES)
        store(y + j, cmul(load(x + j), roots_at(g, j * stride, (j + 1) * stride)));
    for (; j < count; j++)
        store_one(y + j, cmul(load_one(x + j), roots_at(g, j * stride, j * stride)));
}

// The Hartley spectrum of n = 2 len samples from the transform f of their
// pairs x[2j] + i x[2j + 1]: with a = f[k], b = conj(f[len - k]), the spectra
// of the even and odd samples are e = (a + b) / 2 and o = -i (a - b) / 2, and
// F[k] = e + t with t = w o, w = exp(-2 pi i k / n) from g (order n); the
// twiddle of len - k is -conj(w), so F[len - k] = conj(e - t).  H[k] and
// H[n - k] are Re F[k] -+ Im F[k].
// F[k] and F[len - k] of the lanes (e, t as above).
LANE_FN void hartley_parts(lane a, lane b, lane w, lane *at_k, lane *at_mirror)
{
    const lane e = scale(add(a, b), 0.5);
    const lane t = cmul(w, scale(times_minus_i(sub(a, b)), 0.5));
    *at_k = add(e, t);
    *at_mirror = conj(sub(e, t));
}

// With kept set, w for k <= len / 2 is read from kept[k] (formed from g by
// roots with step 1, so the same value): one contiguous load, no product.
LANE_PASS void hartley_pairs(const cpx *f, float *data, std::size_t n, std::size_t len,
                             const root_gen *gen, const cpx *kept)
{
    const root_gen copy = *gen; // in registers: the stores could alias *gen
    const root_gen *g = &copy;
    data[0] = static_cast<float>(f[0].re + f[0].im);
    data[len] = static_cast<float>(f[0].re - f[0].im);
    // k and len - k apart while 2 k < len; k = len / 2 is its own mirror.
    std::size_t k = 1;
    lane fk, fm;
    if (kept) {
        for (; 2 * (k + LANES - 1) < len; k += LANES) {
            const lane b = conj(load_pair(f + len - k, f + len - k - 1));
            hartley_parts(load(f + k), b, load(kept + k), &fk, &fm);
            store_sums(data + k, data + n - k, 1, fk);
            store_sums(data + len - k, data + len + k, -1, fm);
        }
        for (; 2 * k <= len; k++) {
            const lane b = conj(load_one(f + len - k));
            hartley_parts(load_one(f + k), b, load_one(kept + k), &fk, &fm);
            store_sums_one(data + k, data + n - k, fk);
            if (2 * k < len)
                store_sums_one(data + len - k, data + len + k, fm);
        }
        return;
    }
    for (; 2 * (k + LANES - 1) < len; k += LANES) {
        const lane b = conj(load_pair(f + len - k, f + len - k - 1));
        hartley_parts(load(f + k), b, roots_at_next(g, k), &fk, &fm);
        store_sums(data + k, data + n - k, 1, fk);
        store_sums(data + len - k, data + len + k, -1, fm);
    }
    for (; 2 * k <= len; k++) {
        const lane b = conj(load_one(f + len - k));
        hartley_parts(load_one(f + k), b, roots_at(g, k, k), &fk, &fm);
        store_sums_one(data + k, data + n - k, fk);
        if (2 * k < len)
            store_sums_one(data + len - k, data + len + k, fm);
    }
}
