/*
 * Takes the records that are not drawn as items out of the common part and passes them to the
 * caller's list, background and title hook.
 */
#include "present/CommonPart.h"

#include "demo/DemoText.h"
#include "platform/codepage/CodePage.h"

namespace sld {

void SortCommonPart(TDemoFrame& Common, TFrameDefList& FrameDefs,
                    std::unique_ptr<TDemoBitmap>& Background,
                    const std::function<void(const std::string&)>& SetTitle)
{
    // Counting down keeps the indexes still to be visited valid after a record is extracted.
    for (int i = Common.Count() - 1; i >= 0; --i) {
        TExtendedRecord* record = Common.GetItem(i);
        if (dynamic_cast<TDemoFrameDef*>(record)) {
            std::unique_ptr<TExtendedRecord> owned = Common.Extract(i);
            // The dynamic_cast has settled the type; release() hands the sole ownership to the
            // list entry.
            FrameDefs.emplace_back(static_cast<TDemoFrameDef*>(owned.release()));
        } else if (auto* bitmap = dynamic_cast<TDemoBitmap*>(record);
                   bitmap && (bitmap->FFlags & dfTitleBackground)) {
            std::unique_ptr<TExtendedRecord> owned = Common.Extract(i);
            Background.reset(static_cast<TDemoBitmap*>(owned.release()));
        } else if (auto* text = dynamic_cast<TDemoPlainText*>(record);
                   text && (text->FFlags & dfTitleBackground)) {
            // Without a hook the titled text is still removed, so it is not drawn on the slides.
            if (SetTitle)
                SetTitle(ToAnsi(text->FText));
            Common.Extract(i); // freed here
        }
    }
}

} // namespace sld
