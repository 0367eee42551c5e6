#include "nfc_writer_view.h"

#include "base/bounded_text.h"

NfcWriterView NfcWriterView::build(const std::optional<GuestInfo> &guest, bool writing, const StyleConfig &palette)
{
    NfcWriterView view;
    // An empty address would leave a blank line where staff look for whose card this is.
    const QString mail = guest && guest->email ? *guest->email : QString();
    view.mailText = mail.isEmpty() ? noMail : screenText(mail);
    view.writeColor = writing ? palette.accentColor : palette.secondaryColor;
    return view;
}
