// SPDX-License-Identifier: MIT
// The module's side: the Qt collator of collation_qt.cpp behind the plain interface.
#include "collation.h"
#include "collationmodule.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace {

using Platform::TCaptionCollator;
using Platform::TCollationLanguage;

// Passes 0 for German and takes any other number as English. A failed construction ends here as
// null, because no C++ exception may cross the module's C interface; the client's constructor
// turns that null into its own exception.
void* Create(int language)
{
    try {
        return new TCaptionCollator(language == 0 ? TCollationLanguage::German : TCollationLanguage::English);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void Destroy(void* collator)
{
    delete static_cast<TCaptionCollator*>(collator);
}

int Compare(const void* collator, const char* a, std::size_t aSize, const char* b, std::size_t bSize)
{
    return static_cast<const TCaptionCollator*>(collator)->Compare({ a, aSize }, { b, bSize });
}

int StableOrder(
    const void* collator, std::size_t count, TZorvikTextAt textAt, void* context, std::uint32_t* order)
{
    try {
        const std::vector<std::uint32_t> sorted
            = static_cast<const TCaptionCollator*>(collator)->StableOrder(count, [&](std::size_t i) {
                  // The returned view refers to the caller's bytes without copying them. The sort
                  // may ask for the same index several times, so the callback has to give the same
                  // text each time.
                  std::size_t size = 0;
                  const char* text = textAt(context, i, &size);
                  return std::string_view(text, size);
              });
        // The caller's array is written only after the sort has succeeded, so a failure leaves it
        // as it was; it needs room for count indices.
        std::copy(sorted.begin(), sorted.end(), order);
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

// The initialisers are positional and must follow the field order of TZorvikCollationModule.
constexpr TZorvikCollationModule kModule { kZorvikCollationVersion, Create, Destroy, Compare, StableOrder };

} // namespace

extern "C" __attribute__((visibility("default"))) const TZorvikCollationModule* zorvik_collation_module()
{
    return &kModule;
}
