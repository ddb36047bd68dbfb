/*
 * Forwards two lifecycle hooks to the navigator: enabling ends loading, starting registers the
 * menu.
 */
#include "shell/menumarkers.h"

#include "shell/screencontext.h"

namespace shell {

void LoadingComplete::OnEnable() {
    _context.GetNavigator().LoadingComplete();
}

void CanvasRegister::Start() {
    _context.GetNavigator().RegisterMenuCanvas(GetElement());
}

}  // namespace shell
