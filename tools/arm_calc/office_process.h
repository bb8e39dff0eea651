// A headless office of our own: a private profile and a pipe no other
// program knows, so neither the operator's running office nor the
// operator's profile is ever touched. It lives as long as this object.
#ifndef TOOLS_ARM_CALC_OFFICE_PROCESS_H
#define TOOLS_ARM_CALC_OFFICE_PROCESS_H

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <string>
#include <vector>

namespace calc {

class OfficeProcess {
  public:
    OfficeProcess() = default;
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts the office (once) and connects to it; false with `error` when
    // it cannot be started or does not answer in time.
    bool Ensure(std::string& error);
    // True while the connection answers (an office that died is restarted
    // by the next Ensure).
    bool Alive();
    void Stop();

    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }

  private:
    bool Start(std::string& error);
    bool Spawn(std::vector<std::string> args);

    int pid_ = -1;
    std::string profileDir_;
    std::string pipeName_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
};

// The office's program folder (soffice.bin lives there).
std::string OfficeProgramFolder();

}  // namespace calc

#endif
