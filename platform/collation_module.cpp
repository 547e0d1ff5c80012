// SPDX-License-Identifier: MIT
// Caption order through the collation module (collationmodule.h), loaded on the first
// collator made: the same order as collation_qt.cpp, which the module holds, in a program
// that does not load QtCore unless it sorts. A program links this in place of
// collation_qt.cpp (zorvik_collation_client).
#include "collation.h"
#include "collationmodule.h"
#include "privatemodule.h"

#include <new>
#include <stdexcept>

namespace Platform {

namespace {

const TZorvikCollationModule& Module()
{
    static const TZorvikCollationModule* module = [] {
        using TEntry = const TZorvikCollationModule* (*)();
        const auto entry = reinterpret_cast<TEntry>(
            PrivateModuleSymbol(kZorvikCollationModuleFile, kZorvikCollationModuleSymbol));
        const TZorvikCollationModule* found = entry();
        if (!found || found->Version != kZorvikCollationVersion)
            throw EPrivateModule(
                EPrivateModule::TKind::Foreign, PrivateModuleFile(kZorvikCollationModuleFile), "");
        return found;
    }();
    return *module;
}

} // namespace

struct TCaptionCollator::TImpl {
    const TZorvikCollationModule* Module = nullptr;
    void* Collator = nullptr;
};

TCaptionCollator::TCaptionCollator(TCollationLanguage language)
    : impl_(std::make_unique<TImpl>())
{
    impl_->Module = &Module();
    impl_->Collator = impl_->Module->Create(language == TCollationLanguage::German ? 0 : 1);
    if (!impl_->Collator)
        throw std::runtime_error("the caption collator cannot be made");
}

TCaptionCollator::~TCaptionCollator()
{
    impl_->Module->Destroy(impl_->Collator);
}

int TCaptionCollator::Compare(std::string_view a, std::string_view b) const
{
    return impl_->Module->Compare(impl_->Collator, a.data(), a.size(), b.data(), b.size());
}

std::vector<std::uint32_t> TCaptionCollator::StableOrder(std::size_t count, const TTextAt& textAt) const
{
    std::vector<std::uint32_t> order(count);
    const auto at = [](void* context, std::size_t i, std::size_t* size) {
        const std::string_view text = (*static_cast<const TTextAt*>(context))(i);
        *size = text.size();
        return text.data();
    };
    if (impl_->Module->StableOrder(impl_->Collator, count, at, const_cast<TTextAt*>(&textAt), order.data())
        != 0)
        throw std::bad_alloc();
    return order;
}

} // namespace Platform
