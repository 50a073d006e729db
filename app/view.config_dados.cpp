// Tela de configurações: abas "Dados" (esta máquina e a conexão com o banco)
// e "ADM" (migração, diagnóstico de conexão e ajustes de tributação).
#include "app/view.config.h"
#include "widgets/QuorForaDaTela.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "app/controller.migracao.h"
#include "app/thread.migracao.h"
#include "app/thread.inicio.h"
#include "app/view.config_apoio.h"
#include "app/view.principal.h"
#include "masterdata/view.ajuste_trib_inter.h"
#include "masterdata/view.ajuste_trib_produdo.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QRadioButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/PastaPrograma.h"

using namespace ConfigTela;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A migração de verdade: o controlador escolhe o backup, confirma, confere
// a senha do suporte e roda a thread; o carregando aparece quando ela começa.
void MigraPeloControlador(TFimMigracao fim)
{
    // Migrar gets two callbacks: the first hands over the finished thread, whose report lines are
    // joined into one text, and the second turns on the main window's loading state. That state is
    // turned off again by the callback btnMigrarDadosClick passes as fim, not here.
    NovoMigracaoController()->Migrar(
        [fim](TMigracaoThread* thread) {
            if (fim) fim(thread->Relatorio.join(QLatin1Char('\n')));
        },
        [] {
            if (PrincipalView) PrincipalView->Carregando(true, true);
        });
}

TIniciaMigracao& IniciaMigracao()
{
    // A local static is built on first use and returned by reference, so DefineIniciaMigracao can
    // replace it from outside and btnMigrarDadosClick picks up whichever routine is current.
    static TIniciaMigracao inicia = MigraPeloControlador;
    return inicia;
}

// Nome do próprio computador pela interface de laço (o servidor local).
QString NomeLocal()
{
    // One source for the name, because AtualizaTipoConexao both fills the server field with it and
    // quotes it in the hint.
    return QStringLiteral("localhost");
}

} // namespace

// Replaces the routine that btnMigrarDadosClick runs. An empty value puts MigraPeloControlador
// back, so the stored routine can be called without testing it first.
void DefineIniciaMigracao(TIniciaMigracao inicia)
{
    IniciaMigracao() = inicia ? std::move(inicia) : TIniciaMigracao(MigraPeloControlador);
}

// Builds the widgets of the tab and wires their events, but loads no values: CarregaDados does
// that, and it needs the widgets and the radio ids created here.
void TConfigView::MontaDados()
{
    QWidget* t = TabSheetDados;
    auto* v = new QVBoxLayout(t);
    QFormLayout* f = nullptr;

    // Grupo points f at the new box's form. The rows of one group must therefore be added before
    // the next Grupo call, or they would end up in the wrong box.
    QGroupBox* backup = Grupo(t, QStringLiteral("Backup Local"), f);
    EditPastaBackupLocal = Edit(backup, "EditPastaBackupLocal");
    btnBuscaLocalBackup = Botao(backup, "btnBuscaLocalBackup", QStringLiteral("..."),
                                QStringLiteral("Selecionar a pasta do backup local"));
    CheckBoxBackupOnline = Marca(backup, "CheckBoxBackupOnline", QStringLiteral("Realizar Backup Online"));
    // The spin box holds 1 to 999, so a stored terminal of 0 would be shown as 1 and saved as 1 on
    // the next save.
    SpinEditTerminal = Spin(backup, "SpinEditTerminal", 1, 999);
    CheckBoxAtualizarReports = Marca(backup, "CheckBoxAtualizarReports", QStringLiteral("Atualizar Reports"),
                                     QStringLiteral("Desmarcado, os relatórios desta máquina não são mais baixados do servidor"));
    btnAtualizarDados = Botao(backup, "btnAtualizarDados", QStringLiteral("Atualizar Dados"),
                              QStringLiteral("Recarrega municípios, NCM, CEST, IBPT... no banco a partir dos arquivos do servidor"));
    f->addRow(QStringLiteral("Pasta do Backup local"), ComBotao(backup, EditPastaBackupLocal, btnBuscaLocalBackup));
    f->addRow(CheckBoxBackupOnline);
    f->addRow(QStringLiteral("Terminal"), SpinEditTerminal);
    f->addRow(CheckBoxAtualizarReports);
    f->addRow(btnAtualizarDados);

    QGroupBox* banco = Grupo(t, QStringLiteral("Banco de Dados"), f);
    // Made by hand instead of through Grupo because the radios need a plain vertical layout, not a
    // form.
    RadioGroupTipoConexao = new QGroupBox(QStringLiteral("Tipo de conexão"), banco);
    RadioGroupTipoConexao->setObjectName(QStringLiteral("RadioGroupTipoConexao"));
    // The button group draws nothing. It keeps the radios exclusive and maps each one to an
    // integer id, which CarregaConexao and TipoConexaoSelecionado exchange with Config.
    GrupoTipoConexao = new QButtonGroup(this);
    auto* radios = new QVBoxLayout(RadioGroupTipoConexao);
    // The position in this list becomes the radio's id, and that id is passed straight to
    // InteiroParaTipoConexao. Reordering the captions without changing the conversion would save a
    // different connection type from the one the user reads.
    const QStringList tipos{QStringLiteral("Local embarcado"), QStringLiteral("Local instalado"),
                            QStringLiteral("Rede Windows local"), QStringLiteral("Rede Linux online (servidor)")};
    for (int i = 0; i < tipos.size(); ++i) {
        auto* r = new QRadioButton(tipos[i], RadioGroupTipoConexao);
        r->setObjectName(QStringLiteral("RadioTipoConexao%1").arg(i));
        GrupoTipoConexao->addButton(r, i);
        radios->addWidget(r);
    }
    EditIPServidorBanco = Edit(banco, "EditIPServidorBanco");
    // Zero has to be allowed because the embedded mode uses it for "no port". ValidaConexao
    // rejects it for the other modes.
    SpinEditPortaBanco = Spin(banco, "SpinEditPortaBanco", 0, 65535);
    EditUsuarioBanco = Edit(banco, "EditUsuarioBanco", 60);
    EditLocalBanco = Edit(banco, "EditLocalBanco");
    btnBuscaLocalBanco = Botao(banco, "btnBuscaLocalBanco", QStringLiteral("..."),
                               QStringLiteral("Localizar o arquivo do banco nesta máquina"));
    LabelDicaConexao = Rotulo(banco, "LabelDicaConexao");
    LabelDicaConexao->setWordWrap(true);
    // The parent is the tab and not the database box, since the button goes to the footer and
    // saves both groups.
    btnSalvarDados = Botao(t, "btnSalvarDados", QStringLiteral("Salvar"));
    f->addRow(RadioGroupTipoConexao);
    f->addRow(QStringLiteral("IP / nome do servidor"), EditIPServidorBanco);
    f->addRow(QStringLiteral("Porta"), SpinEditPortaBanco);
    f->addRow(QStringLiteral("Usuário do banco"), EditUsuarioBanco);
    // a dica fala do "arquivo abaixo": vem antes dele
    f->addRow(QStringLiteral("Dica:"), LabelDicaConexao);
    f->addRow(QStringLiteral("Arquivo do banco (.fdb)"), ComBotao(banco, EditLocalBanco, btnBuscaLocalBanco));

    v->addWidget(backup);
    v->addWidget(banco);
    // The empty stretch takes the leftover height, so the two groups stay at the top.
    v->addStretch(1);
    QHBoxLayout* rodape = RodapeDaAba(t);
    rodape->addStretch(1);
    rodape->addWidget(btnSalvarDados);

    // Changing the choice emits idToggled twice, once for the radio being unchecked and once for
    // the one being checked. Testing marcado leaves one update per change, and m_carregando keeps
    // the load from triggering it.
    connect(GrupoTipoConexao, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado && !m_carregando) AtualizaTipoConexao();
    });
    btnBuscaLocalBackup->OnClick = [this] { btnBuscaLocalBackupClick(); };
    btnBuscaLocalBanco->OnClick = [this] { btnBuscaLocalBancoClick(); };
    btnAtualizarDados->OnClick = [this] { btnAtualizarDadosClick(); };
    btnSalvarDados->OnClick = [this] { btnSalvarDadosClick(); };
}

// Builds the migration report area and the tool buttons. Nothing is loaded from Config here: the
// memo stays empty until btnMigrarDadosClick receives a report.
void TConfigView::MontaADM()
{
    QWidget* t = TabSheetADM;
    auto* v = new QVBoxLayout(t);
    QFormLayout* f = nullptr;
    QGroupBox* migracao = Grupo(t, QStringLiteral("Migração de dados do sistema antigo"), f);
    MemoMigracao = Memo(migracao, "MemoMigracao");
    MemoMigracao->setReadOnly(true);
    // O relatório da migração tem colunas alinhadas: letra de largura fixa e
    // linhas inteiras (a barra de rolagem horizontal mostra o resto).
    MemoMigracao->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoMigracao->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnMigrarDados = Botao(migracao, "btnMigrarDados", QStringLiteral("Migrar Dados"));
    f->addRow(MemoMigracao);
    f->addRow(btnMigrarDados);
    QGroupBox* ferramentas = Grupo(t, QStringLiteral("Ferramentas"), f);
    btnVerificarConexao = Botao(ferramentas, "btnVerificarConexao", QStringLiteral("Verificar Conexões"),
                                QStringLiteral("Faz uma varredura nas conexões do computador"));
    btnAjustarTribProd = Botao(ferramentas, "btnAjustarTribProd", QStringLiteral("Ajustar Tributações de Produtos"),
                               QStringLiteral("Ajusta vários produtos por ncm + cest ou trib"));
    btnAjustarTribInter =
        Botao(ferramentas, "btnAjustarTribInter", QStringLiteral("Ajustar Tributações Interestaduais"),
              QStringLiteral("Configura conjunto de regras quando produtos são vendidos para fora do estado."));
    f->addRow(btnVerificarConexao);
    f->addRow(btnAjustarTribProd);
    f->addRow(btnAjustarTribInter);
    // Only the migration group has a stretch factor, so extra window height goes to the report and
    // the tools group keeps its natural size.
    v->addWidget(migracao, 1);
    v->addWidget(ferramentas);

    btnMigrarDados->OnClick = [this] { btnMigrarDadosClick(); };
    btnVerificarConexao->OnClick = [this] { btnVerificarConexaoClick(); };
    btnAjustarTribProd->OnClick = [this] { btnAjustarTribProdClick(); };
    btnAjustarTribInter->OnClick = [this] { btnAjustarTribInterClick(); };
}

// --- Dados ----------------------------------------------------------------

void TConfigView::CarregaDados()
{
    EditPastaBackupLocal->setText(Config->GetLocalBackup());
    CheckBoxAtualizarReports->setChecked(Config->GetAtualizarReports());
    CheckBoxBackupOnline->setChecked(Config->GetBackupOnline());
    SpinEditTerminal->setValue(Config->GetTerminal());
    // The connection fields have their own loader because btnSalvarDadosClick needs to refresh
    // them again after saving.
    CarregaConexao();
}

// Fills the connection fields from Config with m_carregando on, so checking a radio does not run
// AtualizaTipoConexao while the other fields still hold old values. The update then runs once,
// when all of them are in place.
void TConfigView::CarregaConexao()
{
    const bool carregando = m_carregando;
    m_carregando = true;
    // button() returns null for an id that no radio has. In that case the current selection is
    // left as it is.
    if (QAbstractButton* b = GrupoTipoConexao->button(Config->TipoConexaoParaInteiro(Config->GetTipoConexao())))
        b->setChecked(true);
    EditIPServidorBanco->setText(Config->GetIPServidorBanco());
    SpinEditPortaBanco->setValue(Config->GetPortaBanco());
    EditUsuarioBanco->setText(Config->GetUsuarioBanco());
    EditLocalBanco->setText(Config->GetLocalBanco());
    // Puts back the previous value instead of false, so a call made inside a larger load does not
    // switch events on too early.
    m_carregando = carregando;
    // Called directly because the signal was ignored during the load, and because no signal comes
    // at all when the right radio was already checked.
    AtualizaTipoConexao();
}

// The ids equal the integers Config uses. With no radio checked, checkedId() gives -1 and the
// result is whatever InteiroParaTipoConexao makes of that.
TTipoConexao TConfigView::TipoConexaoSelecionado() const
{
    return Config->InteiroParaTipoConexao(GrupoTipoConexao->checkedId());
}

// Brings the fields in line with the selected type: which ones can be edited, their default values
// and the hint text. It writes only to the screen, and nothing reaches Config until
// btnSalvarDadosClick.
void TConfigView::AtualizaTipoConexao()
{
    const TTipoConexao k = TipoConexaoSelecionado();
    const bool embarcado = k == TTipoConexao::tcEmbarcado;
    EditIPServidorBanco->setEnabled(!embarcado);
    SpinEditPortaBanco->setEnabled(!embarcado);
    EditUsuarioBanco->setEnabled(!embarcado);
    // Browsing makes sense only when the database file is on this machine. For both network types
    // the path belongs to the server, so the button is off.
    btnBuscaLocalBanco->setEnabled(embarcado || k == TTipoConexao::tcInstalado);
    // Coming from embedded mode the port is 0 and becomes 3050. A port already set, such as 3051,
    // survives a change between the non-embedded types.
    if (!embarcado && SpinEditPortaBanco->value() == 0) SpinEditPortaBanco->setValue(3050);
    QString dica;
    switch (k) {
    case TTipoConexao::tcEmbarcado:
        // Embedded mode has no server, so address and port are wiped and not just disabled.
        // Otherwise btnSalvarDadosClick, which reads disabled fields too, would store leftovers
        // from the previous type. Going back to another type does not bring the old address back.
        EditIPServidorBanco->clear();
        SpinEditPortaBanco->setValue(0);
        dica = QStringLiteral("O Firebird vem junto do sistema e mais ninguém acessa este banco.\r\nSem IP e sem porta: o "
                              "arquivo abaixo é um caminho DESTA máquina (o \".\\\" é a pasta do programa).");
        break;
    case TTipoConexao::tcInstalado:
        // The local name is only a default for an empty field; an address that is already there is
        // kept.
        if (EditIPServidorBanco->text().trimmed().isEmpty()) EditIPServidorBanco->setText(NomeLocal());
        dica = QStringLiteral("O Firebird é um SERVIÇO instalado NESTA máquina, e outros terminais podem acessar.\r\n"
                              "   IP / nome do servidor: ") +
               NomeLocal() +
               QStringLiteral(".   Porta: 3050 (a padrão do Firebird).\r\n   Arquivo do banco: continua sendo um caminho "
                              "DESTA máquina (o \".\\\" é a pasta do programa).");
        break;
    case TTipoConexao::tcRedeWindows:
        dica = QStringList{QStringLiteral("O banco está em OUTRA máquina Windows da rede. Preencha assim:"),
                           QStringLiteral("   IP / nome do servidor: o NOME da máquina onde roda o Firebird, ou o IP "
                                          "dela.   Ex.: SERVIDOR"),
                           QStringLiteral("   Porta: 3050 (a padrão do Firebird)."),
                           QStringLiteral("   Arquivo do banco: o caminho DENTRO DO SERVIDOR, com a letra do disco "
                                          "DELE.   Ex.: D:\\Balvex\\DB.fdb"),
                           QStringLiteral("Não é caminho desta máquina e não é caminho de rede: nada de "
                                          "\\\\maquina\\pasta nem unidade mapeada — por isso não há busca.")}
                   .join(CRLF);
        break;
    case TTipoConexao::tcRedeLinux:
        dica = QStringList{QStringLiteral("O banco está num servidor Linux. Os campos são os MESMOS da rede Windows — muda "
                                          "só o jeito de escrever o caminho:"),
                           QStringLiteral("   IP / nome do servidor: o IP ou o nome do servidor.   Ex.: 192.168.0.10"),
                           QStringLiteral("   Porta: 3050 (a padrão do Firebird)."),
                           QStringLiteral("   Arquivo do banco: o caminho DO SERVIDOR, com barra normal.   Ex.: "
                                          "/var/lib/firebird/data/DB.FDB"),
                           QStringLiteral("No Linux MAIÚSCULAS/minúsculas contam: DB.FDB e db.fdb são dois arquivos "
                                          "diferentes. Sem busca aqui também.")}
                   .join(CRLF);
        break;
    }
    LabelDicaConexao->setText(dica);
}

// Checks the fields in order and stops at the first problem, showing one message and returning
// false. Nothing is changed, so btnSalvarDadosClick can leave before touching Config.
bool TConfigView::ValidaConexao()
{
    const TTipoConexao k = TipoConexaoSelecionado();
    // Returns false so that each check can report and leave in one statement. A null campo shows
    // the message without moving the focus.
    auto falha = [](QWidget* campo, const QString& texto) {
        Tools->Erro(QStringLiteral("Conexão"), texto);
        if (campo) campo->setFocus();
        return false;
    };
    const QString arquivo = EditLocalBanco->text().trimmed();
    if (arquivo.isEmpty()) return falha(EditLocalBanco, QStringLiteral("Informe o arquivo do banco (.fdb)."));
    // In embedded mode the server, port and user fields are disabled, so the user could not
    // correct them there; only the file is required.
    if (k != TTipoConexao::tcEmbarcado) {
        if (EditIPServidorBanco->text().trimmed().isEmpty())
            return falha(EditIPServidorBanco, QStringLiteral("Informe o IP ou o nome do servidor."));
        // The 3050 default is applied when the type changes or is loaded, so the user can still
        // set the field back to 0 afterwards.
        if (SpinEditPortaBanco->value() <= 0)
            return falha(nullptr, QStringLiteral("Informe a porta do Firebird (a padrão é 3050)."));
        if (EditUsuarioBanco->text().trimmed().isEmpty())
            return falha(EditUsuarioBanco, QStringLiteral("Informe o usuário do banco (normalmente sysdba)."));
    }
    // A backslash or a colon marks a Windows path: "C:\DB.fdb" is refused for both, while
    // "/data/DB.fdb" passes. Only the spelling is checked, not whether the file exists on the
    // server.
    if (k == TTipoConexao::tcRedeLinux && (arquivo.contains(QLatin1Char('\\')) || arquivo.contains(QLatin1Char(':'))))
        return falha(EditLocalBanco, QStringLiteral("Em servidor Linux o caminho usa barra normal e não tem letra de "
                                                    "unidade.\rExemplo: /var/lib/firebird/data/DB.fdb"));
    return true;
}

// Validates, compares with the stored connection, saves, reloads the fields and finally offers a
// restart if the database changed.
void TConfigView::btnSalvarDadosClick()
{
    if (!ValidaConexao()) return;
    const TTipoConexao k = TipoConexaoSelecionado();
    const QString servidor = EditIPServidorBanco->text().trimmed();
    const QString arquivo = EditLocalBanco->text().trimmed();
    const int porta = SpinEditPortaBanco->value();
    // This comparison has to come before the setters below. Once SalvaConexao has run, Config
    // holds the new values and a change could no longer be detected.
    const bool mudou = k != Config->GetTipoConexao() || servidor != Config->GetIPServidorBanco() ||
                       porta != Config->GetPortaBanco() || arquivo != Config->GetLocalBanco();
    Config->SetLocalBackup(EditPastaBackupLocal->text());
    Config->SetAtualizarReports(CheckBoxAtualizarReports->isChecked());
    Config->SetBackupOnline(CheckBoxBackupOnline->isChecked());
    Config->SetTerminal(SpinEditTerminal->value());
    Config->SalvaConexao(k, servidor, arquivo, EditUsuarioBanco->text().trimmed(), porta);
    // The fields are read back from Config, so the screen shows what Config now returns and not
    // what was typed.
    EditPastaBackupLocal->setText(Config->GetLocalBackup());
    CarregaConexao();
    GuardaAba(TabSheetDados);
    if (mudou) {
        const QString texto = QStringList{QStringLiteral("O banco de dados mudou."),
                                          QString(),
                                          QStringLiteral("Os dados da empresa, o usuário logado e a verificação das "
                                                         "tabelas ainda são do"),
                                          QStringLiteral("banco anterior — só o reinício carrega tudo do banco novo."),
                                          QString(),
                                          QStringLiteral("Reiniciar agora?")}
                                  .join(CRLF);
        // The settings are already saved at this point. Answering no just leaves the program
        // running with the data of the previous database until it is restarted.
        if (Tools->Confirma(QStringLiteral("Dados salvos"), texto) && PrincipalView) PrincipalView->ReiniciaSistema();
    } else {
        Tools->Sucesso(QStringLiteral("Dados salvos com sucesso!"));
    }
}

void TConfigView::btnBuscaLocalBackupClick()
{
    QString pasta = EditPastaBackupLocal->text();
    // pasta goes in as the starting folder and comes back as the choice. The field changes only
    // when the dialog returns true, and Config only when the tab is saved.
    if (Tools->SelecionaPasta(QStringLiteral("Selecione a pasta do backup local"), pasta, false))
        EditPastaBackupLocal->setText(pasta);
}

void TConfigView::btnBuscaLocalBancoClick()
{
    QString arquivo = EditLocalBanco->text();
    if (Tools->AbreArquivo(QStringLiteral("Selecione o arquivo do banco"), QStringLiteral("Banco Firebird|*.fdb"), arquivo))
        EditLocalBanco->setText(arquivo);
}

void TConfigView::btnAtualizarDadosClick()
{
    const QString texto =
        QStringList{QStringLiteral("Municípios, NCM, IBPT, CEST, ANP, CBENEF, CFOP, CENQ_IPI, cClassTrib e"),
                    QStringLiteral("contabilidades serão recarregados no banco a partir dos arquivos do servidor."),
                    QString(),
                    QStringLiteral("As tabelas são regravadas do zero — evite fazer isto com os outros PDVs vendendo."),
                    QString(),
                    QStringLiteral("Atualizar agora?")}
            .join(CRLF);
    // Nothing has been started yet, so declining leaves the database as it was.
    if (!Tools->Confirma(QStringLiteral("Atualizar dados"), texto)) return;
    if (PrincipalView) PrincipalView->Carregando(true, true);
    auto* t = new TInicioThread(2);
    // The main window and the end callback are set before start(), because the thread may finish
    // soon after it begins.
    t->Principal = PrincipalView;
    // The callback captures nothing from this screen, so the reload can end after the settings
    // were closed. The loading state goes off before the result message, so the message does not
    // appear over it.
    t->OnTerminate = [](TInicioThread* recarga) {
        if (PrincipalView) PrincipalView->Carregando(false, false);
        recarga->AvisoResultadoRecarga();
    };
    t->start();
}

// --- ADM ------------------------------------------------------------------

void TConfigView::btnMigrarDadosClick()
{
    MemoMigracao->clear();
    // The migration can outlast this screen. QPointer becomes null when the view is destroyed,
    // which lets the callback notice it instead of using a dead pointer.
    QPointer<TConfigView> tela(this);
    IniciaMigracao()([tela](const QString& relatorio) {
        // Done before the test of tela, so the main window leaves its loading state even when the
        // settings screen is gone.
        if (PrincipalView) PrincipalView->Carregando(false, false);
        if (!tela) return;
        tela->MemoMigracao->setPlainText(relatorio);
        QTextCursor c = tela->MemoMigracao->textCursor();
        // Puts the cursor at the beginning so that the report is read from its first line.
        c.movePosition(QTextCursor::Start);
        tela->MemoMigracao->setTextCursor(c);
    });
}

// Runs the diagnosis with the main window in its loading state, saves the text to a file and opens
// the result window. MostraDiagnostico takes its input from the three fields filled here:
// ArquivoDiagnostico, TextoDiagnostico and TituloDiagnostico.
void TConfigView::btnVerificarConexaoClick()
{
    // The date and time down to the second go into the name, so runs in different seconds get
    // separate files, and sorting by name also sorts them by time.
    ArquivoDiagnostico = PastaPrograma() + QStringLiteral("/Diagnostico_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".txt");
    QStringList linhas;
    bool ok = false;
    if (PrincipalView) {
        PrincipalView->Carregando(true, true);
        PrincipalView->MostraProgresso(0, 0, QStringLiteral("Verificando as conexões..."), QString());
    }
    try {
        // The work writes to ok and linhas by reference and both are read right after the call, so
        // this depends on EsperaForaDaTela returning only when the work has ended.
        EsperaForaDaTela(this, QStringLiteral("Verificando as conexões..."),
                         [&ok, &linhas] { ok = Tools->DiagnosticoConexao(linhas); });
    } catch (...) {
        // Without this an exception would leave the main window stuck in its loading state. It is
        // thrown again so that it is still handled further up.
        if (PrincipalView) PrincipalView->Carregando(false, false);
        throw;
    }
    if (PrincipalView) PrincipalView->Carregando(false, false);
    // Added before writing, so the saved file also contains its own path.
    linhas << QString() << QStringLiteral("Arquivo: ") + ArquivoDiagnostico;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure does not
    // leave half a report. A failed write also makes commit() fail, which is why the result of
    // write() is not tested separately.
    QSaveFile arquivo(ArquivoDiagnostico);
    QString erro;
    if (arquivo.open(QIODevice::WriteOnly)) {
        arquivo.write(linhas.join(CRLF).toUtf8() + CRLF.toUtf8());
        if (!arquivo.commit()) erro = arquivo.errorString();
    } else {
        erro = arquivo.errorString();
    }
    if (!erro.isEmpty()) {
        // This line reaches only the window, since the file could not be written. Clearing the
        // path then makes MostraDiagnostico disable the open button and show the other label.
        linhas << QStringLiteral("(não foi possível gravar o arquivo: ") + erro + QStringLiteral(")");
        ArquivoDiagnostico.clear();
    }
    TextoDiagnostico = linhas.join(CRLF);
    TituloDiagnostico = ok ? QStringLiteral("Diagnóstico de Conexão - nada errado")
                           : QStringLiteral("Diagnóstico de Conexão - PROBLEMA ENCONTRADO");
    MostraDiagnostico();
}

// Builds the result window from the diagnosis fields. With modal true it blocks until closed and
// returns null, because the dialog deletes itself on closing. With modal false the dialog is
// returned without being shown, and it lives until the caller or its parent deletes it.
QWidget* TConfigView::MostraDiagnostico(bool modal)
{
    QWidget* dono = PrincipalView ? static_cast<QWidget*>(PrincipalView) : window();
    auto* janela = new QDialog(dono);
    janela->setObjectName(QStringLiteral("JanelaDiagnostico"));
    janela->setAttribute(Qt::WA_DeleteOnClose, modal);
    janela->setWindowTitle(TituloDiagnostico);
    janela->resize(940, 640);
    auto* v = new QVBoxLayout(janela);
    auto* memo = new QPlainTextEdit(janela);
    memo->setObjectName(QStringLiteral("MemoDiagnostico"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fonte(QStringLiteral("Consolas"), 9);
    // Where Consolas is not installed, the style hint makes Qt look for another fixed-width font,
    // so aligned text stays aligned.
    fonte.setStyleHint(QFont::Monospace);
    memo->setFont(fonte);
    memo->setPlainText(TextoDiagnostico);
    auto* salvo = new QLabel(ArquivoDiagnostico.isEmpty()
                                 ? QStringLiteral("Não foi possível gravar o arquivo — use o Copiar tudo.")
                                 : QStringLiteral("Salvo em: ") + ArquivoDiagnostico,
                             janela);
    salvo->setObjectName(QStringLiteral("LabelSalvo"));
    auto* barra = new QHBoxLayout();
    auto* fechar = Botao(janela, "btnFecharDiagnostico", QStringLiteral("Fechar"));
    auto* abrir = Botao(janela, "btnAbrirArquivo", QStringLiteral("Abrir o arquivo"));
    auto* copiar = Botao(janela, "btnCopiarTudo", QStringLiteral("Copiar tudo"));
    abrir->setEnabled(!ArquivoDiagnostico.isEmpty());
    // The buttons capture these local copies by value. They keep showing this result even if
    // another diagnosis changes the fields or the settings screen, which need not be the dialog's
    // parent, is destroyed.
    const QString arquivo = ArquivoDiagnostico;
    const QString texto = TextoDiagnostico;
    fechar->OnClick = [janela] { janela->close(); };
    abrir->OnClick = [arquivo] { Tools->AbreLink(QUrl::fromLocalFile(arquivo).toString()); };
    copiar->OnClick = [texto] {
        Tools->SetClipBoard(texto);
        Tools->Sucesso(QStringLiteral("Resultado copiado! Agora é só colar onde quiser."));
    };
    barra->addWidget(fechar);
    barra->addStretch(1);
    barra->addWidget(abrir);
    barra->addWidget(copiar);
    v->addWidget(memo, 1);
    v->addWidget(salvo);
    v->addLayout(barra);
    if (modal) {
        // Centres the dialog on its owner. An owner of 1280 x 800 at (100, 100) has its centre at
        // (739, 499); taking away the dialog's own centre, (469, 319) for 940 x 640, puts its
        // corner at (270, 180).
        if (dono) janela->move(dono->geometry().center() - janela->rect().center());
        janela->exec();
        return nullptr;
    }
    return janela;
}

void TConfigView::btnAjustarTribProdClick()
{
    // The dialog lives on the stack and exec() blocks until it closes, so it is destroyed here
    // before its parent can be.
    TAjusteTribProdView janela(this);
    janela.exec();
}

void TConfigView::btnAjustarTribInterClick()
{
    TAjusteTribInterView janela(this);
    janela.exec();
}
