#include "platform/base/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Both directions work on exact big integers, so no step rounds: the shortest digits come from
// the free-format algorithm of Burger and Dybvig (1996), the reading from one exact division of
// the decimal value by a power of two. Neither is fast, and neither needs to be: a dump holds a
// few thousand numbers.

namespace pf {
namespace {

// An unsigned integer of up to 4352 bits, enough for any decimal text the parser keeps (at most
// 781 significant digits, and 10^1110 below them) and for every double.
class Big {
public:
    Big() = default;
    explicit Big(std::uint64_t v) {
        while (v) {
            limb_[n_++] = static_cast<std::uint32_t>(v);
            v >>= 32;
        }
    }

    void mulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (int i = 0; i < n_; ++i) {
            const std::uint64_t t = std::uint64_t(limb_[i]) * m + carry;
            limb_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) push(static_cast<std::uint32_t>(carry));
        trim();
    }
    void addSmall(std::uint32_t a) {
        std::uint64_t carry = a;
        for (int i = 0; i < n_ && carry; ++i) {
            const std::uint64_t t = std::uint64_t(limb_[i]) + carry;
            limb_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) push(static_cast<std::uint32_t>(carry));
    }
    void mulPow10(int k) {
        for (; k >= 9; k -= 9)
            mulSmall(1000000000u);
        static constexpr std::uint32_t kPow10[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};
        if (k > 0) mulSmall(kPow10[k]);
    }
    void shl(int bits) {
        if (n_ == 0 || bits == 0) return;
        const int words = bits / 32, rest = bits % 32;
        const int top = n_ + words + 1;
        check(top);
        for (int i = top - 1; i >= 0; --i) {
            const int from = i - words;
            std::uint64_t v = 0;
            if (from >= 0 && from < n_) v = std::uint64_t(limb_[from]) << rest;
            if (rest && from - 1 >= 0 && from - 1 < n_) v |= limb_[from - 1] >> (32 - rest);
            limb_[i] = static_cast<std::uint32_t>(v);
        }
        n_ = top;
        trim();
    }
    void shr1() {
        for (int i = 0; i < n_; ++i)
            limb_[i] = (limb_[i] >> 1) | (i + 1 < n_ ? limb_[i + 1] << 31 : 0);
        trim();
    }
    void add(const Big& b) {
        const int top = std::max(n_, b.n_);
        check(top + 1);
        std::uint64_t carry = 0;
        for (int i = 0; i < top; ++i) {
            const std::uint64_t t =
                std::uint64_t(i < n_ ? limb_[i] : 0) + (i < b.n_ ? b.limb_[i] : 0) + carry;
            limb_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        n_ = top;
        if (carry) limb_[n_++] = static_cast<std::uint32_t>(carry);
    }
    // *this -= b, with *this >= b.
    void sub(const Big& b) {
        std::int64_t borrow = 0;
        for (int i = 0; i < n_; ++i) {
            std::int64_t t = std::int64_t(limb_[i]) - (i < b.n_ ? b.limb_[i] : 0) - borrow;
            borrow = t < 0;
            if (t < 0) t += std::int64_t(1) << 32;
            limb_[i] = static_cast<std::uint32_t>(t);
        }
        trim();
    }
    int compare(const Big& b) const {
        if (n_ != b.n_) return n_ < b.n_ ? -1 : 1;
        for (int i = n_ - 1; i >= 0; --i)
            if (limb_[i] != b.limb_[i]) return limb_[i] < b.limb_[i] ? -1 : 1;
        return 0;
    }
    // *this /= d, returning the remainder.
    std::uint32_t divSmall(std::uint32_t d) {
        std::uint64_t rest = 0;
        for (int i = n_ - 1; i >= 0; --i) {
            const std::uint64_t t = (rest << 32) | limb_[i];
            limb_[i] = static_cast<std::uint32_t>(t / d);
            rest = t % d;
        }
        trim();
        return static_cast<std::uint32_t>(rest);
    }
    int bitLength() const { return n_ == 0 ? 0 : 32 * (n_ - 1) + std::bit_width(limb_[n_ - 1]); }
    bool isZero() const { return n_ == 0; }

private:
    static constexpr int kLimbs = 136;
    // The callers' bounds keep every value far inside; a slip there must not write past the end.
    static void check(int limbs) {
        if (limbs > kLimbs) std::abort();
    }
    void push(std::uint32_t v) {
        check(n_ + 1);
        limb_[n_++] = v;
    }
    void trim() {
        while (n_ > 0 && limb_[n_ - 1] == 0)
            --n_;
    }
    std::array<std::uint32_t, kLimbs> limb_{};
    int n_ = 0;
};

Big sum(Big a, const Big& b) {
    a.add(b);
    return a;
}

struct Format {
    int bits;        // significand bits, the hidden one included
    int minExponent; // exponent of the lowest bit of the smallest subnormal
    int maxBinary;   // values must stay below 2^maxBinary
};
constexpr Format kDouble{53, -1074, 1024};
constexpr Format kFloat{24, -149, 128};

// floor(x * log10(2)) for |x| < 2600.
int floorLog10Pow2(int x) {
    return (x * 78913) >> 18;
}

// The shortest digits d1 d2 ... with f * 2^e == 0.d1d2... * 10^k as nearly as reading back needs.
void shortestDigits(std::uint64_t f, int e, const Format& fmt, std::string& digits, int& k) {
    // A boundary between two neighbours reads back as the even one, so an even f owns its ends.
    const bool even = (f & 1) == 0;
    const bool narrowBelow = f == (std::uint64_t(1) << (fmt.bits - 1)) && e > fmt.minExponent;
    // value = r / s; the neighbours' midpoints are at (r - mMinus) / s and (r + mPlus) / s.
    Big r(f), s(1), mPlus(1), mMinus(1);
    if (e >= 0) {
        r.shl(e + (narrowBelow ? 2 : 1));
        s = Big(narrowBelow ? 4 : 2);
        mPlus.shl(narrowBelow ? e + 1 : e);
        mMinus.shl(e);
    } else {
        r.shl(narrowBelow ? 2 : 1);
        s.shl((narrowBelow ? 2 : 1) - e);
        if (narrowBelow) mPlus = Big(2);
    }
    k = floorLog10Pow2(e + std::bit_width(f) - 1) + 1;
    if (k >= 0) {
        s.mulPow10(k);
    } else {
        r.mulPow10(-k);
        mPlus.mulPow10(-k);
        mMinus.mulPow10(-k);
    }
    // Make the upper midpoint fall in (0.1, 1] (or below 1 when f is odd): the first digit is not 0.
    auto upperReaches = [&](const Big& scale) {
        const int c = sum(r, mPlus).compare(scale);
        return even ? c >= 0 : c > 0;
    };
    while (upperReaches(s)) {
        s.mulSmall(10);
        ++k;
    }
    for (;;) {
        Big tenth = sum(r, mPlus);
        tenth.mulSmall(10);
        const int c = tenth.compare(s);
        if (even ? c >= 0 : c > 0) break;
        r.mulSmall(10);
        mPlus.mulSmall(10);
        mMinus.mulSmall(10);
        --k;
    }
    digits.clear();
    for (;;) {
        r.mulSmall(10);
        mPlus.mulSmall(10);
        mMinus.mulSmall(10);
        int d = 0;
        while (r.compare(s) >= 0) {
            r.sub(s);
            ++d;
        }
        const int low = r.compare(mMinus);
        const bool stopLow = even ? low <= 0 : low < 0;
        const bool stopHigh = upperReaches(s);
        if (!stopLow && !stopHigh) {
            digits += static_cast<char>('0' + d);
            continue;
        }
        if (stopLow && stopHigh) {
            Big twice = r;
            twice.shl(1);
            const int c = twice.compare(s);
            if (c > 0 || (c == 0 && d % 2 == 1)) ++d; // the nearer of d and d + 1; halfway, the even one
        } else if (stopHigh) {
            ++d;
        }
        digits += static_cast<char>('0' + d);
        return;
    }
}

int decimalLength(int v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The integer f * 2^e in decimal (an integer of at least 10: e > -53, and no bits lost below).
std::string exactInteger(std::uint64_t f, int e) {
    Big v(e >= 0 ? f : f >> -e);
    if (e > 0) v.shl(e);
    std::string out;
    while (!v.isZero()) {
        std::uint32_t chunk = v.divSmall(1000000000u);
        for (int i = 0; i < 9 && (chunk || !v.isZero()); ++i) {
            out += static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    return {out.rbegin(), out.rend()};
}

// 0.digits * 10^k (the value f * 2^e) written in the shorter of the fixed and the scientific form,
// fixed on a tie.
std::string layout(bool negative, const std::string& digits, int k, std::uint64_t f, int e) {
    const int n = static_cast<int>(digits.size());
    const int x = k - 1; // the exponent of the first digit
    const int fixedLength = x >= n - 1 ? x + 1 : x >= 0 ? n + 1 : n + 1 - x;
    const int exponentDigits = std::max(2, decimalLength(x < 0 ? -x : x));
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    std::string out = negative ? "-" : "";
    if (scientificLength < fixedLength) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += x < 0 ? "e-" : "e+";
        const std::string power = std::to_string(x < 0 ? -x : x);
        if (power.size() < 2) out += '0';
        out += power;
    } else if (x >= n) {
        // Past the shortest digits a long integer shows its exact value, as printf's %.0f does.
        out += exactInteger(f, e);
    } else if (x == n - 1) {
        out += digits;
    } else if (x >= 0) {
        out.append(digits, 0, static_cast<std::size_t>(x) + 1);
        out += '.';
        out.append(digits, static_cast<std::size_t>(x) + 1);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-x - 1), '0');
        out += digits;
    }
    return out;
}

std::string format(bool negative, std::uint64_t f, int e, const Format& fmt) {
    if (f == 0) return negative ? "-0" : "0";
    std::string digits;
    int k = 0;
    shortestDigits(f, e, fmt, digits, k);
    return layout(negative, digits, k, f, e);
}

// A read number: q * 2^exponent with q below 2^bits, or refused.
struct Binary {
    bool negative = false;
    std::uint64_t q = 0;
    int exponent = 0;
};

constexpr int kMaxDigits = 780; // more than the 767 a midpoint between two doubles can need

std::optional<Binary> parse(std::string_view text, const Format& fmt) {
    Binary out;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        out.negative = true;
        ++i;
    }
    std::string kept; // significant digits, the first kMaxDigits of them
    bool droppedNonZero = false;
    long long exponent10 = 0; // value = kept * 10^exponent10
    int seen = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++seen;
        if (kept.empty() && c == '0') {
            if (point) --exponent10;
        } else if (kept.size() < kMaxDigits) {
            kept += c;
            if (point) --exponent10;
        } else {
            droppedNonZero |= c != '0';
            if (!point) ++exponent10;
        }
    }
    if (seen == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
        const std::size_t start = i;
        long long e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min<long long>(e * 10 + (text[i] - '0'), 1000000);
        if (i == start) return std::nullopt;
        exponent10 += minus ? -e : e;
    }
    if (i != text.size()) return std::nullopt;
    if (kept.empty()) return out; // a zero of its sign
    if (droppedNonZero) {
        // Past the kept digits only "more than these" matters: a 1 one place further says it.
        kept += '1';
        --exponent10;
    }
    const long long first =
        static_cast<long long>(kept.size()) - 1 + exponent10; // exponent of the first digit
    if (first > 310) return std::nullopt;
    if (first < -330) return out; // below half the smallest subnormal of either type

    Big num, den(1);
    for (std::size_t at = 0; at < kept.size(); at += 9) {
        const std::size_t len = std::min<std::size_t>(9, kept.size() - at);
        std::uint32_t chunk = 0, scale = 1;
        for (std::size_t j = 0; j < len; ++j) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(kept[at + j] - '0');
            scale *= 10;
        }
        num.mulSmall(scale);
        num.addSmall(chunk);
    }
    if (exponent10 >= 0)
        num.mulPow10(static_cast<int>(exponent10));
    else
        den.mulPow10(static_cast<int>(-exponent10));

    // q = floor(num / (den * 2^b)) and the remainder, for q below 2^(bits + 1).
    Big remainder, divisor;
    auto divide = [&](int b) {
        Big a = num;
        divisor = den;
        if (b >= 0)
            divisor.shl(b);
        else
            a.shl(-b);
        Big step = divisor;
        step.shl(fmt.bits + 1);
        std::uint64_t q = 0;
        for (int bit = fmt.bits + 1; bit >= 0; --bit) {
            if (a.compare(step) >= 0) {
                a.sub(step);
                q |= std::uint64_t(1) << bit;
            }
            step.shr1();
        }
        remainder = a;
        return q;
    };
    int b = std::max(num.bitLength() - den.bitLength() - fmt.bits, fmt.minExponent);
    std::uint64_t q = divide(b);
    if (q >> fmt.bits) q = divide(++b);
    remainder.shl(1);
    const int half = remainder.compare(divisor);
    if (half > 0 || (half == 0 && (q & 1))) ++q; // to nearest, ties to even; 2^bits stays exact
    if (q != 0 && static_cast<int>(std::bit_width(q)) + b > fmt.maxBinary) return std::nullopt;
    out.q = q;
    out.exponent = b;
    return out;
}

} // namespace

std::string formatDouble(double v) {
    if (std::isnan(v)) return "nan";
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = bits >> 63;
    if (std::isinf(v)) return negative ? "-inf" : "inf";
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (field == 0) return format(negative, fraction, kDouble.minExponent, kDouble);
    return format(negative, fraction | (std::uint64_t(1) << 52), field - 1075, kDouble);
}

std::string formatFloat(float v) {
    if (std::isnan(v)) return "nan";
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const bool negative = bits >> 31;
    if (std::isinf(v)) return negative ? "-inf" : "inf";
    const int field = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint64_t fraction = bits & ((1u << 23) - 1);
    if (field == 0) return format(negative, fraction, kFloat.minExponent, kFloat);
    return format(negative, fraction | (1u << 23), field - 150, kFloat);
}

std::optional<double> parseDouble(std::string_view text) {
    const auto b = parse(text, kDouble);
    if (!b) return std::nullopt;
    // q has at most 53 bits and q * 2^exponent is representable: both steps are exact.
    const double v = std::ldexp(static_cast<double>(b->q), b->exponent);
    return b->negative ? -v : v;
}

std::optional<float> parseFloat(std::string_view text) {
    const auto b = parse(text, kFloat);
    if (!b) return std::nullopt;
    const float v = std::ldexp(static_cast<float>(b->q), b->exponent);
    return b->negative ? -v : v;
}

} // namespace pf
