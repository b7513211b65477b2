/*
 * Orders names by walking both at once, digit runs by value and other characters with ASCII case
 * folded. NaturalLess asks Compare first, then the zeros tie it noted, then the bytes, so only
 * identical names are equal.
 */
#include "projects/NaturalOrder.h"

#include <cstddef>

namespace spriteloom::projects {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// -1, 0 or 1: the natural comparison alone, ties on zeros and case left to the caller.
int Compare(std::string_view a, std::string_view b, int& zerosTie) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t zi = i;
            std::size_t zj = j;
            while (zi < a.size() && a[zi] == '0') ++zi;
            while (zj < b.size() && b[zj] == '0') ++zj;
            std::size_t ei = zi;
            std::size_t ej = zj;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            // Without leading zeros the longer run is the larger number.
            if (ei - zi != ej - zj) return ei - zi < ej - zj ? -1 : 1;
            // Both runs have the same length here, so comparing them as text orders them by value,
            // however long they are.
            const int digits = a.substr(zi, ei - zi).compare(b.substr(zj, ej - zj));
            if (digits != 0) return digits < 0 ? -1 : 1;
            // Only the first difference in zeros is kept: "a1b01" comes before "a01b1".
            if (zerosTie == 0 && zi - i != zj - j) zerosTie = zi - i < zj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = Folded(a[i]);
        const char cb = Folded(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the start of the other, and the shorter goes first: "walk" before "walk2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    int zerosTie = 0;
    const int natural = Compare(a, b, zerosTie);
    if (natural != 0) return natural < 0;
    if (zerosTie != 0) return zerosTie < 0;
    return a < b;
}

}  // namespace spriteloom::projects
