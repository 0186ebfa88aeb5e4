// rader_product.h - the spectrum product of Rader's real convolution
// (fht_prime.cpp) at one pair of frequencies k and h - k, written once for
// its portable kernel and its AVX2 one.  The arithmetic is a template over
// the lane type T: plain doubles for one pair, or vectors of one part of
// four pairs at once.  Each step is the plain operation on every lane in the
// same order (no fused multiply-add), so both kinds give the same bits.
//
// A kernel file includes this inside its own unnamed namespace (so each
// kind's copy stays its own), after cfft.h and after it has defined
// RADER_FN, the attributes of these helpers (its vector target, if any).
// It has no include guard: each kernel file includes it once.

// A complex value, or the parts of several (each part one lane type).
template <typename T>
struct rader_cpx {
    T re;
    T im;
};

template <typename T>
RADER_FN rader_cpx<T> r_add(rader_cpx<T> a, rader_cpx<T> b)
{
    return {a.re + b.re, a.im + b.im};
}
template <typename T>
RADER_FN rader_cpx<T> r_sub(rader_cpx<T> a, rader_cpx<T> b)
{
    return {a.re - b.re, a.im - b.im};
}
template <typename T>
RADER_FN rader_cpx<T> r_scale(rader_cpx<T> a, T f)
{
    return {a.re * f, a.im * f};
}
template <typename T>
RADER_FN rader_cpx<T> r_conj(rader_cpx<T> a)
{
    return {a.re, -a.im};
}
template <typename T>
RADER_FN rader_cpx<T> r_cmul(rader_cpx<T> a, rader_cpx<T> b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
template <typename T>
RADER_FN rader_cpx<T> r_times_i(rader_cpx<T> a)
{
    return {-a.im, a.re};
}
template <typename T>
RADER_FN rader_cpx<T> r_times_minus_i(rader_cpx<T> a)
{
    return {a.im, -a.re};
}

// The real spectrum at k and h - k (h = M / 2) of a packed real sequence
// (even entries real parts, odd ones imaginary) from its half-length
// transform Z at k and h - k: with e and o the spectra of the even and odd
// entries, S[k] = e + w o and S[h - k] = conj(e - w o), w = exp(-2 pi i k /
// M).  half is 0.5 in every lane.
template <typename T>
RADER_FN void rader_real_pair(rader_cpx<T> zk, rader_cpx<T> zm, rader_cpx<T> w, T half,
                              rader_cpx<T> *sk, rader_cpx<T> *sm)
{
    const rader_cpx<T> e = r_scale(r_add(zk, r_conj(zm)), half);
    const rader_cpx<T> t = r_cmul(w, r_scale(r_times_minus_i(r_sub(zk, r_conj(zm))), half));
    *sk = r_add(e, t);
    *sm = r_conj(r_sub(e, t));
}

// The pair k, h - k of the product: from the samples' half-length spectrum
// (ak, am) and the kernel's (bk, bm) at k and h - k, the conjugate of the
// packed product's half-length spectrum there (yk, ym), ready for the
// backward transform.
template <typename T>
RADER_FN void rader_pair_product(rader_cpx<T> ak, rader_cpx<T> am, rader_cpx<T> bk, rader_cpx<T> bm,
                                 rader_cpx<T> w, T half, rader_cpx<T> *yk, rader_cpx<T> *ym)
{
    rader_cpx<T> sak, sam, sbk, sbm;
    rader_real_pair(ak, am, w, half, &sak, &sam);
    rader_real_pair(bk, bm, w, half, &sbk, &sbm);
    const rader_cpx<T> ck = r_cmul(sak, sbk);
    const rader_cpx<T> cm = r_cmul(sam, sbm);
    // Y[k] = (C[k] + conj C[h-k]) / 2 + i conj(w) (C[k] - conj C[h-k]) / 2,
    // and at h - k the same with the roles swapped and -w for conj(w).
    const rader_cpx<T> y =
        r_add(r_scale(r_add(ck, r_conj(cm)), half),
              r_cmul(r_conj(w), r_scale(r_times_i(r_sub(ck, r_conj(cm))), half)));
    const rader_cpx<T> z = r_sub(r_scale(r_add(cm, r_conj(ck)), half),
                                 r_cmul(w, r_scale(r_times_i(r_sub(cm, r_conj(ck))), half)));
    *yk = r_conj(y);
    *ym = r_conj(z);
}

// One pair in plain doubles: entries at and mirror of za (the samples) and
// zk (the kernel), the root w of k; at may be mirror (k = h / 2), and then
// the entry ends as the product at h - k.
RADER_FN void rader_product_one(cpx *za, const cpx *zk, std::size_t at, std::size_t mirror, cpx w)
{
    rader_cpx<double> yk, ym;
    rader_pair_product<double>({za[at].re, za[at].im}, {za[mirror].re, za[mirror].im},
                               {zk[at].re, zk[at].im}, {zk[mirror].re, zk[mirror].im}, {w.re, w.im},
                               0.5, &yk, &ym);
    za[at] = {yk.re, yk.im};
    za[mirror] = {ym.re, ym.im};
}

// k = 0: the spectra at 0 and h are real.
RADER_FN void rader_product_zero(cpx *za, const cpx *zk)
{
    const double a0 = za[0].re + za[0].im, ah = za[0].re - za[0].im;
    const double b0 = zk[0].re + zk[0].im, bh = zk[0].re - zk[0].im;
    const double c0 = a0 * b0, ch = ah * bh;
    za[0] = conj(add(scale({c0 + ch, 0.0}, 0.5), scale(times_i({c0 - ch, 0.0}), 0.5)));
}

// Where entry k1 + p k2 of a split of p by q columns sits (split order,
// cfft.h), and where its mirror h - k does, h = p q.
inline std::size_t rader_at(std::size_t k1, std::size_t k2, std::size_t q)
{
    return q * k1 + k2;
}
inline std::size_t rader_mirror(std::size_t k1, std::size_t k2, std::size_t p, std::size_t q)
{
    return k1 == 0 ? q - k2 : q * (p - k1) + (q - 1 - k2);
}
