/*
 * Builds the modal about dialog, which shows the installed version, looks for a newer one once per
 * dialog instance and can install it. Showing or activating the window leads to FormActivate,
 * which starts the query off the window; MostraProcura then receives the outcome and decides
 * whether the update button becomes usable. The click handler asks for confirmation, runs the
 * update and closes the dialog on success, leaving Atualizou set. Both network steps get their
 * service client from NovaApi.
 */
#include "app/view.sobre.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "widgets/QuorForaDaTela.h"
#include "data/QuorApi.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <exception>
#include <memory>

// Empty by default; when set, it adjusts each client NovaApi builds, so it affects both the search
// and the update.
std::function<void(TQuorApi&)> TSobreView::AjustaApi;

namespace {

const QString ClasseSobreView = QStringLiteral("TSobreView");
const QString CRLF = QStringLiteral("\r\n");


// Rótulo que avisa o clique.
class TRotuloClicavel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    // A click counts only when the left button is released inside the label, so dragging off it
    // before releasing cancels. Exceptions from OnClick are handled here because they must not
    // propagate through Qt's event dispatch.
    void mouseReleaseEvent(QMouseEvent* evento) override
    {
        QLabel::mouseReleaseEvent(evento);
        if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()) && OnClick) {
            try {
                OnClick();
            } catch (...) {
                TrataExcecaoEvento(std::current_exception());
            }
        }
    }
};

std::unique_ptr<TQuorApi> NovaApi()
{
    auto api = std::make_unique<TQuorApi>();
    if (TSobreView::AjustaApi) TSobreView::AjustaApi(*api);
    return api;
}

} // namespace

TSobreView::TSobreView(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("SobreView"));
    setWindowTitle(QStringLiteral("Sobre"));
    setModal(true);
    auto* arranjo = new QVBoxLayout(this);
    arranjo->setContentsMargins(20, 20, 20, 20);
    arranjo->setSpacing(10);

    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setText(QStringLiteral("Velmarde\nBalvex"));
    QFont fonteLogo = ImageLogo->font();
    fonteLogo.setPointSize(28);
    fonteLogo.setBold(true);
    ImageLogo->setFont(fonteLogo);
    ImageLogo->setStyleSheet(QStringLiteral("color: #1976D2;"));
    ImageLogo->setMinimumSize(300, 140);
    arranjo->addWidget(ImageLogo);

    LabelVersao = new QLabel(this);
    LabelVersao->setObjectName(QStringLiteral("LabelVersao"));
    LabelVersao->setAlignment(Qt::AlignCenter);
    // With no Tools object the label is still created, with nothing after the colon.
    LabelVersao->setText(QStringLiteral("Versão instalada: %1").arg(Tools ? Tools->VersaoSistema() : QString()));
    arranjo->addWidget(LabelVersao);

    LabelVersaoDisponivel = new QLabel(QStringLiteral("Uma nova versão está disponível"), this);
    LabelVersaoDisponivel->setObjectName(QStringLiteral("LabelVersaoDisponivel"));
    LabelVersaoDisponivel->setAlignment(Qt::AlignCenter);
    LabelVersaoDisponivel->setWordWrap(true);
    QFont negrito = LabelVersaoDisponivel->font();
    negrito.setBold(true);
    LabelVersaoDisponivel->setFont(negrito);
    arranjo->addWidget(LabelVersaoDisponivel);

    btnAtualizar = new TBotao(this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnAtualizar->SetCaption(QStringLiteral("Atualizar Sistema"));
    btnAtualizar->setMinimumWidth(200);
    btnAtualizar->OnClick = [this] { btnAtualizarClick(); };
    arranjo->addWidget(btnAtualizar, 0, Qt::AlignCenter);

    // The concrete pointer is needed to set OnClick, which QLabel does not have.
    auto* site = new TRotuloClicavel(this);
    site->OnClick = [this] { LabelSiteClick(); };
    LabelSite = site;
    LabelSite->setObjectName(QStringLiteral("LabelSite"));
    LabelSite->setCursor(Qt::PointingHandCursor);
    LabelSite->setAlignment(Qt::AlignCenter);
    // The address carries no scheme; LabelSiteClick adds it before opening the link.
    LabelSite->setText(QStringLiteral("Para mais informações acesse: ") + EnderecoSite());
    arranjo->addWidget(LabelSite);

    // Runs last because it styles the finished window and touches the label and button created
    // above.
    FormCreate();
}

TSobreView::~TSobreView() = default;

QString TSobreView::EnderecoSite()
{
    return QStringLiteral("www.velmarde.com.br");
}

// Sets the state before any search: no version message and no way to start an update.
void TSobreView::FormCreate()
{
    AplicaEstilo(this);
    Verificado = false;
    Atualizou = false;
    LabelVersaoDisponivel->hide();
    btnAtualizar->setEnabled(false);
}

bool TSobreView::event(QEvent* evento)
{
    // Activation can happen many times while the dialog is open; FormActivate ignores all but the
    // first.
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(evento);
}

void TSobreView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Nem toda plataforma ativa a janela ao mostrá-la: a procura roda também
    // logo depois de a janela aparecer (Verificado impede a repetição).
    QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TSobreView::FormActivate()
{
    if (Verificado) return;
    // Set before the search starts, so the second trigger (activation or the queued call) returns
    // at once instead of launching another query.
    Verificado = true;
    Procurando = true;
    btnAtualizar->setEnabled(false);
    LabelVersaoDisponivel->setText(QStringLiteral("Procurando versão nova no serviço da Velmarde..."));
    LabelVersaoDisponivel->show();
    // A consulta pela rede roda fora da janela, com o prazo do cliente do
    // serviço: a janela atende enquanto isso e mostra que está procurando.
    struct TProcura {
        bool existe = false;
        bool alcancado = false;
    };
    // Shared by both lambdas, because the result must outlive this method, which returns while the
    // query may still be running.
    auto procura = std::make_shared<TProcura>();
    RodaForaDaTela(
        this,
        [procura] {
            // The client is created and destroyed inside the work itself, so AjustaApi also runs
            // there rather than in the window's code.
            const std::unique_ptr<TQuorApi> api = NovaApi();
            procura->existe = api->ExisteAtualizacao();
            procura->alcancado = api->ServicoAlcancado;
        },
        [this, procura] { MostraProcura(procura->existe, procura->alcancado); });
}

// A found version wins whatever alcancado says. For example, existe false with alcancado true
// hides the label, while both false shows the failure text; in either case the button stays
// disabled.
void TSobreView::MostraProcura(bool existe, bool alcancado)
{
    Procurando = false;
    // Sem resposta do serviço não se sabe se há versão nova: a janela diz
    // que a procura não foi feita, em vez de parecer que não há nada.
    if (existe) LabelVersaoDisponivel->setText(QStringLiteral("Uma nova versão está disponível"));
    else if (alcancado) LabelVersaoDisponivel->clear();
    else
        LabelVersaoDisponivel->setText(QStringLiteral("Não foi possível consultar o serviço da Velmarde.\n"
                                                      "Confira a conexão com a internet e abra esta janela de novo."));
    LabelVersaoDisponivel->setVisible(existe || !alcancado);
    btnAtualizar->setEnabled(existe);
    // Emitted last, so listeners find the label, button and Procurando already updated.
    emit ProcuraTerminada();
}

void TSobreView::btnAtualizarClick()
{
    if (!Tools->Confirma(QStringLiteral("Atualizar o sistema"),
                         QStringLiteral("Existe uma versão nova do sistema.") + CRLF +
                             QStringLiteral("Ele será fechado e reaberto automaticamente ao final.") + CRLF +
                             QStringLiteral("Confirme que não há venda ou lançamento em andamento.") + CRLF + CRLF +
                             QStringLiteral("Atualizar agora?"))) {
        return;
    }
    // Stays false when the second check finds no version or AtualizaSistema reports failure, and
    // both lead to the warning at the end.
    bool ok = false;
    try {
        // The lambda writes to ok by reference, and ok is read right after, so this call must not
        // return before the work has finished.
        EsperaForaDaTela(this, QStringLiteral("Baixando e instalando a versão nova..."), [&ok] {
            std::unique_ptr<TQuorApi> api = NovaApi();
            // Asks again with a fresh client, since the answer from the opening search may be old
            // by the time the user confirms.
            if (api->ExisteAtualizacao()) ok = api->AtualizaSistema();
        });
        if (ok) {
            // A próxima partida confere as tabelas de referência de novo.
            Config->SetUltimaVerificacaoTabelas(TConfig::DiasParaData(0));
            // Set before accept(), so code resumed by the closing dialog already sees that the
            // update was done.
            Atualizou = true;
            accept();
        }
    } catch (...) {
        // Also reached if saving the configuration fails after a successful update; the dialog
        // then stays open with Atualizou false. The return below prevents a second message.
        Tools->Erro(Local(ClasseSobreView, QStringLiteral("btnAtualizarClick"), __LINE__),
                    QStringLiteral("Erro ao atualizar o sistema!") + QuebraMensagem +
                        TextoDaExcecao(std::current_exception()));
        return;
    }
    if (!ok) {
        Tools->Aviso(Local(ClasseSobreView, QStringLiteral("btnAtualizarClick"), __LINE__),
                     QStringLiteral("Não foi possível atualizar o sistema agora.") + CRLF +
                         QStringLiteral("Verifique a conexão e se a pasta do sistema não é protegida pelo Windows."));
    }
}

void TSobreView::LabelSiteClick()
{
    Tools->AbreLink(QStringLiteral("https://") + EnderecoSite());
}
