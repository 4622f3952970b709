/*
 * Inserts the send-files form, filled with the escaped action path, and then its progress script
 * just before the last "</BODY>" of the page.
 */
#include "server/files/send_files_form.h"

#include "platform/text_template.h"
#include "server/http/generated_pages.h"
#include "server/http/html_encoding.h"

namespace lf {

void AddSendFilesForm(std::string& page, std::string_view action, UiLanguage language) {
    const size_t bodyEnd = page.rfind("</BODY>");
    if (bodyEnd == std::string::npos) {
        return;
    }
    std::string form =
        FillTemplate(generated_pages::kSendFilesForm.In(language), {EscapeHtmlAttribute(action)});
    form.append(FillTemplate(generated_pages::kSendFilesScript,
                             {generated_pages::kSendFilesProgressOf.In(language)}));
    page.insert(bodyEnd, form);
}

}  // namespace lf
