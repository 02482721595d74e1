#pragma once

#include <QtGlobal>

#include <span>

// The case mappings of Unicode 3.2.0 for the Basic Multilingual Plane: the
// simple mappings of UnicodeData.txt with the unconditional full mappings of
// SpecialCasing.txt. Generated into UnicodeCaseTables.cpp by
// scripts/gen-unicode-tables.py; only units whose mapping changes them are listed.
class UnicodeCaseTables
{
public:
    struct Entry
    {
        char16_t code;
        quint8 length; // 1 to 3 units
        char16_t units[3];
    };

    static std::span<const Entry> LowerTable();
    static std::span<const Entry> UpperTable();
    static std::span<const Entry> TitleTable();

    // The entry of a unit, or nullptr when the mapping leaves it unchanged.
    static const Entry* Lower(char16_t unit) { return find(LowerTable(), unit); }
    static const Entry* Upper(char16_t unit) { return find(UpperTable(), unit); }
    static const Entry* Title(char16_t unit) { return find(TitleTable(), unit); }

private:
    static const Entry* find(std::span<const Entry> table, char16_t unit)
    {
        std::size_t lo = 0;
        std::size_t hi = table.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (table[mid].code < unit)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < table.size() && table[lo].code == unit ? &table[lo] : nullptr;
    }
};
