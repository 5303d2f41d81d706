/*
 * Builds and delivers the fatal report. reportError offers the failure to the recoverable hook
 * first, then composes the text with composeErrorReport and hands it to the fatal hook where that
 * build option is set. It then shows the text through showError and exits with code 1, so only a
 * hook that throws leaves early. showError puts the text in a message box titled "Problem" and
 * writes it to stderr.
 */
#include "ErrorReport.h"
#include "Helpers.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

const char* programVersion = "(unknown)";

void (*recoverableReportHook)(const char* file, const char* condition, const char* message) = nullptr;

#ifdef CUBIST_FATAL_HOOK
void (*fatalReportHook)(const std::string& report) = nullptr;
#endif

// The opening is fixed, its slips included ("informations", "a el equipo"): reports are read and
// matched with this exact text.
static const char* const reportOpening =
    "The program aborted unexpectedly. Please send these informations to the developing team for debug:\n\n"
    "Le programme a quitte inopinement. Merci d'envoyer les informations suivantes a l'equipe de "
    "developpement pour corriger le bug :\n\n"
    "El programa se interrumpe inesperadamente. Por favor enviase estas informaciones a el equipo de "
    "programacion para el depuracion del programa :\n\n";

std::string composeErrorReport(const char* file, const char* compileTime, const char* condition, int line,
                               const char* message) {
    // The caller owns the buffer intToString returns; it is copied into the text below and freed
    // with delete[] before returning.
    char* lineText = intToString(line);
    std::string text = reportOpening;
    text += "\n__DATE__ ";
    // __DATE__ here is the day this file was compiled, while compileTime is the caller's own
    // __TIME__, so the date and the time can come from compiling different files.
    text += __DATE__;
    text += "\n__FILE__ ";
    text += file;
    text += "\n__LINE__ ";
    text += lineText;
    text += "\n__TIME__ ";
    text += compileTime;
    text += "\nProgram version: ";
    text += programVersion;
    if (condition) {
        text += "\nCondition: ";
        text += condition;
    }
    if (message) {
        text += "\nMessage: ";
        text += message;
    }
    text += "\n";
    delete[] lineText;
    return text;
}

void reportError(const char* file, const char* compileTime, const char* condition, int line, const char* message) {
    if (recoverableReportHook) recoverableReportHook(file, condition, message);
    const std::string report = composeErrorReport(file, compileTime, condition, line, message);
#ifdef CUBIST_FATAL_HOOK
    if (fatalReportHook) fatalReportHook(report);
#endif
    showError(report);
    std::exit(1);
}

void showError(const std::string& message) {
    platform::showMessageBox("Problem", message);
    std::fprintf(stderr, "ERROR : %s\n", message.c_str());
    std::fflush(stderr);
}
