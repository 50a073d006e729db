/*
 * Lets the keyboard routing drive the main window through an interface, without knowing the
 * window's own type. Calls are forwarded through a QPointer, which becomes null when Qt destroys
 * the window; from then on queries answer Nenhuma, nullptr or false and commands do nothing, so
 * the adapter may outlive the window.
 */
#include "app/libTecladoPrincipal.h"

#include "app/view.principal.h"
#include "widgets/view.padrao.h"

#include <QAction>
#include <QPointer>

namespace {

class TJanelaPrincipalTeclado final : public IJanelaTeclado {
public:
    explicit TJanelaPrincipalTeclado(TPrincipalView* janela) : m_janela(janela) {}
    TTelaId TelaAtual() override { return m_janela ? m_janela->TelaAtual : TTelaId::Nenhuma; }
    QWidget* FrameAtual() override { return m_janela ? static_cast<QWidget*>(m_janela->FrameAtual.data()) : nullptr; }
    bool Logado() override { return m_janela && m_janela->Logado; }
    bool EnterAtivo() override { return m_janela && m_janela->ActionEnter && m_janela->ActionEnter->isEnabled(); }
    void SetTelaVoltar(TTelaId tela) override
    {
        if (m_janela) m_janela->TelaVoltar = tela;
    }
    void AbreTela(TTelaId tela) override
    {
        if (m_janela) m_janela->AbreTela(tela);
    }
    void MostraInicio() override
    {
        if (m_janela) m_janela->MostraInicio();
    }
    void AtualizaLogin(bool logado) override
    {
        if (m_janela) m_janela->AtualizaLogin(logado);
    }
    void Fecha() override
    {
        if (m_janela) m_janela->close();
    }
    void ClicaMenu(const QString& item) override
    {
        if (!m_janela) return;
        // The item is the objectName of a QAction below the window; without such an action nothing
        // happens. trigger() has no effect on a disabled action.
        if (auto* a = m_janela->findChild<QAction*>(item)) a->trigger();
    }

private:
    QPointer<TPrincipalView> m_janela;
};

} // namespace

std::unique_ptr<IJanelaTeclado> NovaJanelaTeclado(TPrincipalView* janela)
{
    return std::make_unique<TJanelaPrincipalTeclado>(janela);
}
