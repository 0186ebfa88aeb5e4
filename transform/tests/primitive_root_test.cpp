// primitive_root_test.cpp - the primitive root that the prime path permutes
// the samples by: the smallest one, found from the definition (the smallest
// g whose powers run through every nonzero residue) for every prime the path
// takes up to 5000 and for the primes up to 2^17 whose smallest root is
// larger than that of every smaller prime, and by Lagrange's criterion for
// large primes.  A wrong root that is still primitive gives other bits
// within the accuracy bound, which only this check sees.
#include "drivers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

bool is_prime(std::uint64_t n)
{
    for (std::uint64_t d = 2; d * d <= n; d++)
        if (n % d == 0)
            return false;
    return n > 1;
}

// The smallest g whose multiplicative order modulo the prime n is n - 1,
// the order counted step by step.
std::uint64_t smallest_by_order(std::uint64_t n)
{
    for (std::uint64_t g = 2;; g++) {
        std::uint64_t power = g % n, order = 1;
        while (power != 1) {
            power = power * g % n;
            order++;
        }
        if (order == n - 1)
            return g;
    }
}

std::uint64_t power_mod(std::uint64_t b, std::uint64_t e, std::uint64_t n)
{
    std::uint64_t r = 1;
    for (; e; e >>= 1, b = b * b % n)
        if (e & 1)
            r = r * b % n;
    return r;
}

// The smallest g with g^((n-1)/q) != 1 for every prime q dividing n - 1.
std::uint64_t smallest_by_criterion(std::uint64_t n)
{
    std::vector<std::uint64_t> primes;
    std::uint64_t rest = n - 1;
    for (std::uint64_t q = 2; q * q <= rest; q++)
        if (rest % q == 0) {
            primes.push_back(q);
            while (rest % q == 0)
                rest /= q;
        }
    if (rest > 1)
        primes.push_back(rest);
    for (std::uint64_t g = 2;; g++) {
        bool primitive = true;
        for (std::uint64_t q : primes)
            primitive = primitive && power_mod(g, (n - 1) / q, n) != 1;
        if (primitive)
            return g;
    }
}

TEST(primitive_root, smallest_by_the_definition)
{
    std::vector<std::uint64_t> primes;
    for (std::uint64_t n = 37; n <= 5000; n += 2)
        if (is_prime(n))
            primes.push_back(n);
    for (std::uint64_t n : {5881u, 36721u, 55441u, 71761u, 110881u})
        primes.push_back(n);
    for (std::uint64_t n : primes) {
        ASSERT_TRUE(is_prime(n)) << n;
        EXPECT_EQ(primitive_root(n), smallest_by_order(n)) << "n = " << n;
    }
}

TEST(primitive_root, smallest_by_lagrange_criterion_for_large_primes)
{
    for (std::uint64_t n :
         {65537u, 100003u, 760321u, 999983u, 1000003u, 2147483629u, 2147483647u}) {
        ASSERT_TRUE(is_prime(n)) << n;
        EXPECT_EQ(primitive_root(n), smallest_by_criterion(n)) << "n = " << n;
    }
}

} // namespace
