/*
 * Carries out the operations on an MDF-e, from saving and transmitting to cancelling, closing,
 * cloning and importing XML. The controller loads the record where it has to check it first, asks
 * the user through Tools or the window, hands the fiscal work to the bridge from PonteMDF() and
 * reports the outcome. Bridge and window are process-wide pointers set by DefinePonteMDF and
 * DefineJanelaMDF; with no bridge registered the Dox one is used. Reading and writing the table
 * goes through the MDF-e models, and an accepted cancellation or closing is followed by a query
 * that brings the new situation into it.
 */
#include "issuing/mdfe/controller.mdf.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_import.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Line break used to build the import report by hand.
const QString Quebra = QStringLiteral("\r\n");

QString Linhas(const QStringList& linhas)
{
    return LinhasDocumento(linhas);
}

// Holds the registered bridge. The static lives inside the function, so it is built on first use,
// and the returned reference lets DefinePonteMDF assign to it. It stays null until then;
// PonteMDF() adds the fallback, so operations go through that one.
std::shared_ptr<IPonteMDF>& Ponte()
{
    static std::shared_ptr<IPonteMDF> ponte;
    return ponte;
}

// Same arrangement for the window. It has no fallback, so test it for null before each use.
std::shared_ptr<IJanelaMDF>& Janela()
{
    static std::shared_ptr<IJanelaMDF> janela;
    return janela;
}

// A ponte do programa: as operações do MDF-e do Dox.
class TPonteMDFDox final : public IPonteMDF {
public:
    // The object keeps no state: it reads the global Dox at the moment of the call. That is why
    // PonteMDF() checks Dox before handing one out.
    bool TransmiteMDFe(int id, TRetornoMDF& retorno) override { return Dox->TransmiteMDFe(id, retorno); }
    bool ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem) override
    {
        return Dox->ConsultaMDFe(id, retorno, mensagem);
    }
    bool CancelaMDFe(int id, const QString& justificativa, QString& mensagem) override
    {
        return Dox->CancelaMDFe(id, justificativa, mensagem);
    }
    bool EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem) override
    {
        return Dox->EncerraMDFe(id, cUF, data, cMun, mensagem);
    }
    bool ImprimeMDFe(int id, QString& mensagem) override { return Dox->ImprimeMDFe(id, mensagem); }
    bool ExportaMDFe(int id, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaMDFe(id, pasta, mensagem);
    }
    bool ImprimeEventoMDFe(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return Dox->ImprimeEventoMDFe(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaEventoMDFe(id, idEvento, tipo, pasta, mensagem);
    }
};

// A camada "Carregando" da janela registrada (nada sem janela).
TMostraCarregando Carregando()
{
    // Captures nothing and looks the window up on each call, so a window registered after this
    // function was made is still the one that gets the call.
    return [](bool liga, const QString& titulo) {
        if (Janela()) Janela()->Carregando(liga, titulo);
    };
}

// Consulta que segue um cancelamento ou um encerramento aceito: traz a
// situação nova para a tabela (só o que a consulta diz que é para gravar).
void ConsultaEGrava(IPonteMDF& ponte, int id)
{
    TRetornoMDF retorno;
    QString mensagem;
    // Called after SEFAZ has already accepted the operation, so a failed query is not reported and
    // does not undo the success: the table just keeps the earlier situation. The range test relies
    // on the order of the enum values between smAutorizado and smOutroConteudo.
    if (ponte.ConsultaMDFe(id, retorno, mensagem) && retorno.Situacao >= smAutorizado &&
        retorno.Situacao <= smOutroConteudo)
        NovoMDFModel()->gravaConsulta(id, retorno);
}

// One instance carries the state for opening screens and saving: FID and FModo from the base and
// FMDF from here. The operations that receive an id work on that id alone and ignore those three.
class TMDFController final : public TControladorDocumento<IMDFController> {
public:
    TMDFController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TMDFController(std::shared_ptr<IConfigFiscal> fiscal) : Config(std::move(fiscal)) {}

    void AbreLista() override
    {
        // FID and FModo must have been set before this call, since they go to the screen as they
        // are. Without a window nothing opens.
        if (Janela()) Janela()->AbreTela(TTelaId::MDFe, FID, FModo);
    }
    void AbreCadastro() override
    {
        if (Janela()) Janela()->AbreTela(TTelaId::MDFeCadastro, FID, FModo);
    }
    IMDFController& MDF(std::shared_ptr<IMDF> mdf) override
    {
        // Returns the controller itself so that the call can be chained with salvar(), which saves
        // the manifest given here.
        FMDF = std::move(mdf);
        return *this;
    }
    // Uses mode 1 whatever FModo holds, and passes id by reference to the model. The overload
    // without id follows FModo instead.
    bool salvar(int& id) override { return NovoMDFModel()->Modo(1).MDF(FMDF).salvar(id); }
    bool salvar() override { return NovoMDFModel()->Modo(FModo).MDF(FMDF).salvar(); }
    bool Exclui(int id) override;
    bool Transmite(int id) override;
    bool Imprime(int id) override;
    bool Exporta(int id) override;
    bool ImportaXMLs() override;
    bool ImprimeEvento(int id, int idEvento, int tipo) override;
    bool ExportaEvento(int id, int idEvento, int tipo) override;
    bool Consulta(int id) override;
    bool Cancela(int id) override;
    bool Encerra(int id) override;
    bool Clona(int id, int& novoID) override;

private:
    // O manifesto do ID; avisa com o título e devolve nullptr quando não existe.
    std::shared_ptr<IMDF> Carrega(int id, const QString& titulo);
    // Cópia do XML e do PDF para a pasta da exportação automática, quando a
    // lista de modelos dela tem o modelo.
    void ExportaAutomatico(int id, int modelo);

    // Manifest waiting to be saved; null until MDF() is called.
    std::shared_ptr<IMDF> FMDF;
    // Configurações que a classe lê (emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigFiscal> Config;
};

std::shared_ptr<IMDF> TMDFController::Carrega(int id, const QString& titulo)
{
    std::shared_ptr<IMDF> mdf = NovoMDFModel()->find(id);
    // Three cases count as not found: a null pointer, an object whose ID is 0, and a requested id
    // of zero or less. The warning is given here, so callers only need to leave when they get
    // nullptr.
    if (!mdf || mdf->GetID() == 0 || id <= 0) {
        Tools->Aviso(titulo, QStringLiteral("MDF-e não encontrado!"));
        return nullptr;
    }
    return mdf;
}

bool TMDFController::Exclui(int id)
{
    const QString titulo = QStringLiteral("Exclusão do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    // The deletion goes in as a callback, so the shared routine decides if it runs. The comparison
    // with smRascunho tells it whether this manifest is still a draft.
    return ExcluiRascunho(titulo, {QStringLiteral("MDF-e"), mdf->GetNMDF(), mdf->GetSERIE(), mdf->GetMODELO(),
                                   mdf->GetSITUACAO() == smRascunho, true,
                                   [id] { return NovoMDFModel()->exclui(id); }, mdf->GetSITUACAO()});
}

bool TMDFController::Transmite(int id)
{
    const QString titulo = QStringLiteral("Emissão do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    TRetornoMDF retorno;
    // Cleared first because the bridge fills it by reference.
    LimpaRetornoMDF(retorno);
    // Receives the PonteMDF function and the method pointer, not a bridge already obtained. The
    // last argument is the follow-up: automatic export first, then printing. Their outcome is not
    // looked at, so a failed print does not change what Transmite returns. It captures locals by
    // reference and must run before this method ends.
    return TransmiteDocumento(titulo, QStringLiteral("MDF-e"), mdf->GetNMDF(), Carregando(), &PonteMDF, &IPonteMDF::TransmiteMDFe, id,
                              retorno, [&] {
                                  ExportaAutomatico(id, mdf->GetMODELO());
                                  Imprime(id);
                              });
}

void TMDFController::ExportaAutomatico(int id, int modelo)
{
    // With an empty Config both the folder and the model list go as empty text.
    ExportaAutomaticoDocumento(Config ? Config->GetNFLocalExportXML() : QString(),
                               Config ? Config->GetNFLocalExportModelos() : QString(), modelo, QStringLiteral("MDF-e"),
                               Carregando(), [id](const QString& pasta, QString& mensagem) {
                                   // The message is filled in when there is no bridge, so the
                                   // failure reaches the shared routine with a reason. The && then
                                   // keeps the null pointer from being used.
                                   const auto ponte = PonteMDF();
                                   if (!ponte) mensagem = SemPonteFiscal();
                                   return ponte && ponte->ExportaMDFe(id, pasta, mensagem);
                               });
}

bool TMDFController::Imprime(int id)
{
    // The closure returns false without touching the pointer when there is no bridge; OperaOuAvisa
    // receives both the result and the message.
    return OperaOuAvisa(QStringLiteral("Impressão do MDF-e"), [id](QString& mensagem) {
        const auto ponte = PonteMDF();
        return ponte && ponte->ImprimeMDFe(id, mensagem);
    });
}

bool TMDFController::Exporta(int id)
{
    // The folder arrives as a parameter of the closure, so the export only runs once the shared
    // routine supplies one.
    return ExportaParaPastaEscolhida(QStringLiteral("o MDF-e"), Carregando(), [id](const QString& pasta, QString& mensagem) {
        const auto ponte = PonteMDF();
        return ponte && ponte->ExportaMDFe(id, pasta, mensagem);
    });
}

bool TMDFController::ImprimeEvento(int id, int idEvento, int tipo)
{
    // The three identifiers are captured by value and go to the bridge unchanged; the manifest is
    // not loaded or checked here.
    return OperaOuAvisa(QStringLiteral("Documento do evento"), [=](QString& mensagem) {
        const auto ponte = PonteMDF();
        return ponte && ponte->ImprimeEventoMDFe(id, idEvento, tipo, mensagem);
    });
}

bool TMDFController::ExportaEvento(int id, int idEvento, int tipo)
{
    return ExportaParaPastaEscolhida(QStringLiteral("o evento"), Carregando(),
                                     [=](const QString& pasta, QString& mensagem) {
                                         const auto ponte = PonteMDF();
                                         return ponte && ponte->ExportaEventoMDFe(id, idEvento, tipo, pasta, mensagem);
                                     });
}

bool TMDFController::Consulta(int id)
{
    TRetornoMDF retorno;
    // The fields of retorno are read further down even when the query fails, so it has to start
    // from a cleared state.
    LimpaRetornoMDF(retorno);
    QString mensagem;
    TDesfechoConsulta desfecho;
    desfecho.Respondeu = OperaNaRede(Carregando(), QStringLiteral("Consultando o MDF-e na SEFAZ..."), mensagem,
                                            [&](QString& m) {
                                                const auto ponte = PonteMDF();
                                                return ponte && ponte->ConsultaMDFe(id, retorno, m);
                                            });
    // Saving and success are separate decisions. A reply with smAutorizado and SemArquivo set
    // gives Gravar true and Sucesso false: the situation may go to the table, but the user gets a
    // warning. A situation outside the range is not marked for saving.
    desfecho.Gravar = retorno.Situacao >= smAutorizado && retorno.Situacao <= smOutroConteudo;
    // Sem arquivo (outra assinatura na SEFAZ) é um aviso, não um sucesso.
    desfecho.Sucesso = (retorno.Situacao == smAutorizado || retorno.Situacao == smEncerrado) && !retorno.SemArquivo;
    desfecho.Documento = QStringLiteral("o MDF-e");
    // The save is passed as a callback and reads retorno by reference, so it must run within this
    // call.
    return MostraDesfechoConsulta(QStringLiteral("Consulta do MDF-e"), mensagem, desfecho,
                                  [&] { return NovoMDFModel()->gravaConsulta(id, retorno); });
}

bool TMDFController::Cancela(int id)
{
    const QString titulo = QStringLiteral("Cancelamento do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    // Tested before the general rule below, which would also refuse a closed manifest but with a
    // less exact explanation.
    if (mdf->GetSITUACAO() == smEncerrado) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("Este MDF-e está ENCERRADO."),
                                     QStringLiteral("Manifesto encerrado não se cancela — a viagem já foi cumprida.")}));
        return false;
    }
    // Só o autorizado se cancela; os outros ouvem o que se faz com eles.
    if (mdf->GetSITUACAO() != smAutorizado) {
        Tools->Aviso(titulo, Linhas(QStringList{QStringLiteral("Só o MDF-e AUTORIZADO pode ser cancelado."), QString()} +
                                    QueFazerNaSituacao(QStringLiteral("MDF-e"), mdf->GetNMDF(), mdf->GetSITUACAO())));
        return false;
    }
    // Data vazia gravada como o dia zero do banco vale como sem data.
    QDateTime autorizado = mdf->GetDATA_AUTORIZACAO();
    // The limit is inclusive: 1899-12-30 and anything earlier become an invalid QDateTime, while
    // 1899-12-31 is kept. Without this the age shown in the confirmation would be counted from the
    // zero day.
    if (autorizado.isValid() && autorizado.date() <= QDate(1899, 12, 30)) autorizado = QDateTime();
    const QString idade = IdadeDaAutorizacao(
        autorizado, [] { return AgoraNaUF(); }, QStringLiteral("Autorizado"));
    // Confirmation comes first and the justification second; giving up at either one returns false
    // before anything is sent.
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Cancelar o MDF-e nº %1 na SEFAZ?").arg(mdf->GetNMDF()), idade,
                                         QString(), QStringLiteral("O cancelamento é DEFINITIVO.")})))
        return false;
    QString justificativa; // a caixa começa vazia: só vai o que o usuário escreveu
    if (!PedeJustificativaDocumento(titulo, QStringLiteral("Justificativa do cancelamento"), justificativa))
        return false;

    QString mensagem;
    const bool ok =
        OperaNaRede(Carregando(), QStringLiteral("Cancelando o MDF-e nº %1 na SEFAZ...").arg(mdf->GetNMDF()), mensagem, [&](QString& m) {
            const auto ponte = PonteMDF();
            // A missing bridge or a refusal leaves here, so the follow-up query is skipped and the
            // table is not touched. The reason travels in m to the warning below.
            if (!ponte || !ponte->CancelaMDFe(id, justificativa, m)) return false;
            ConsultaEGrava(*ponte, id);
            return true;
        });
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("MDF-e CANCELADO na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TMDFController::Encerra(int id)
{
    const QString titulo = QStringLiteral("Encerramento do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    // Has its own message, because the next test would tell the user that only an authorised
    // manifest can be closed, without saying that this one already is.
    if (mdf->GetSITUACAO() == smEncerrado) {
        Tools->Aviso(titulo, QStringLiteral("Este MDF-e já está ENCERRADO."));
        return false;
    }
    if (mdf->GetSITUACAO() != smAutorizado) {
        Tools->Aviso(titulo, QStringLiteral("Somente MDF-e AUTORIZADO pode ser encerrado!"));
        return false;
    }
    TEncerramentoMDF dados;
    // The window fills dados with the state, the municipality and the date. With no window there
    // is nobody to ask, so the closing is dropped without a message, just as when the user gives
    // up.
    if (!Janela() || !Janela()->PedeEncerramento(id, dados)) return false;

    QString mensagem;
    const bool ok =
        OperaNaRede(Carregando(), QStringLiteral("Encerrando o MDF-e na SEFAZ..."), mensagem, [&](QString& m) {
            const auto ponte = PonteMDF();
            // Only a day is chosen, so it is sent as 00:00 of that day in local time. The query
            // that follows runs only if the closing was accepted.
            if (!ponte ||
                !ponte->EncerraMDFe(id, dados.CodUF, QDateTime(dados.Data, QTime(0, 0)), dados.CodMunicipio, m))
                return false;
            ConsultaEGrava(*ponte, id);
            return true;
        });
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("MDF-e ENCERRADO na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TMDFController::Clona(int id, int& novoID)
{
    const QString titulo = QStringLiteral("Clonar MDF-e");
    // Zeroed before any check, so every early return leaves 0 in the caller's variable and not an
    // old ID.
    novoID = 0;
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Clonar o MDF-e nº %1 (série %2)?").arg(mdf->GetNMDF()).arg(mdf->GetSERIE()), QString(),
                    QStringLiteral("Nasce um RASCUNHO novo, com o PRÓXIMO número da sua numeração, trazendo o veículo de"),
                    QStringLiteral("tração, os municípios de carregamento e de descarga, as UFs de percurso, os condutores,"),
                    QStringLiteral("os reboques, as chaves transportadas e os seguros com as averbações."), QString(),
                    QStringLiteral("Não vem nada do documento original: chave, protocolo, XML, situação, encerramento e os"),
                    QStringLiteral("eventos ficam só nele."), QString(),
                    QStringLiteral("A DATA de início da viagem e a carga vêm como estão — confira antes de transmitir.")})))
        return false;
    // The model receives novoID by reference and could have written to it before failing, hence
    // the second reset to 0.
    if (!NovoMDFModel()->clona(id, novoID)) {
        novoID = 0;
        Tools->Aviso(titulo, QStringLiteral("O MDF-e não foi clonado!"));
        return false;
    }
    return true;
}

bool TMDFController::ImportaXMLs()
{
    const QString titulo = QStringLiteral("Importar XMLs de MDF-e");
    QStringList arquivos;
    // Cancelling the dialog and choosing no file end the same way: false, with no message.
    if (!Tools->SelecionaArquivos(titulo, QStringLiteral("XML do MDF-e|*.xml|Todos os arquivos|*.*"), arquivos) ||
        arquivos.isEmpty())
        return false;
    const int total = int(arquivos.size());
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Importar %1 arquivo(s)?").arg(total), QString(),
                    QStringLiteral("Só entra o MDF-e emitido por VOCÊ, recuperado como está na SEFAZ: mesma chave,"),
                    QStringLiteral("mesma série, mesmo número, mesmo protocolo e mesma situação."),
                    QStringLiteral("MDF-e de TERCEIRO é recusado — o manifesto é sempre de quem o emitiu, e o de"),
                    QStringLiteral("outra empresa não tem onde entrar aqui."), QString(),
                    QStringLiteral("Só entra documento autorizado ou cancelado na SEFAZ, e chave que já está"),
                    QStringLiteral("cadastrada é recusada. Arquivo de EVENTO é ignorado."), QString(),
                    QStringLiteral("Atenção: o MDF-e entra sempre EM ABERTO, mesmo o que já foi encerrado — o"),
                    QStringLiteral("encerramento não vem no XML do manifesto, ele mora no evento. Use o Consultar"),
                    QStringLiteral("depois, um por um, para trazer a situação real e os eventos da SEFAZ.")})))
        return false;

    // importados and recusados add up to the number of files. terceiros is a part of recusados,
    // and outroMes a part of importados. With 5 files, 3 accepted and 2 refused, one of them from
    // a third party, the summary reads 3, 2, 1 and 5.
    int importados = 0, recusados = 0, terceiros = 0, outroMes = 0;
    // A listagem abre no mês de hoje no estado da empresa (as datas gravadas são as de lá).
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    QString relatorio;
    {
        // The inner block ends the life of this object before the final report is shown. One
        // importer serves the whole batch.
        TCarregandoDocumento carregando(Carregando(), QStringLiteral("Importando os XMLs..."));
        auto importador = NovoMDFImportModel();
        for (int i = 0; i < total; ++i) {
            const QString nome = QFileInfo(arquivos[i]).fileName();
            if (Janela())
                Janela()->DetalheCarregando(QStringLiteral("Arquivo %1 de %2: %3").arg(i + 1).arg(total).arg(nome));
            // The loop holds the interface thread, so pending events are processed here to let the
            // detail line be painted. Clicks and keys are left out, otherwise the user could start
            // another operation in the middle of the import.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            TRetornoImportMDF retorno;
            // An exception in one file counts as a refusal and the batch goes on to the next.
            try {
                importador->importaArquivo(arquivos[i], retorno);
            } catch (...) {
                // Drops whatever the interrupted import had filled in. The message must be set
                // after this call, or it would be cleared along with the rest.
                importador->limpaRetorno(retorno);
                retorno.Mensagem = QStringLiteral("Erro inesperado: ") + TextoDaExcecao(std::current_exception());
            }
            if (retorno.Sucesso) {
                ++importados;
                const QDate emissao = retorno.DataEmissao;
                // Year and month are both compared, so the same month of last year counts as
                // another month. An invalid date counts too, since the file cannot be said to
                // belong to the current month.
                if (!emissao.isValid() || emissao.year() != hoje.year() || emissao.month() != hoje.month()) ++outroMes;
            } else {
                ++recusados;
                if (retorno.Terceiro) ++terceiros;
            }
            // Each entry begins with a line break, so the report starts with one. Together with
            // the break added after the summary, this leaves a blank line between the two.
            relatorio += Quebra + QStringLiteral("%1 %2: %3")
                                      .arg(retorno.Sucesso ? QStringLiteral("OK    ") : QStringLiteral("RECUSADO "))
                                      .arg(nome)
                                      .arg(retorno.Mensagem);
        }
    }
    if (importados > 0) {
        relatorio += Quebra + Quebra +
                     QStringLiteral("Atenção: o MDF-e importado entrou EM ABERTO. Rode o CONSULTAR em cada um dos que "
                                    "entraram para trazer os eventos da SEFAZ — é ele, e só ele, que carimba o ENCERRADO.");
    }
    // Can only be true when something was imported, since outroMes grows only on success.
    if (outroMes > 0) {
        relatorio += Quebra + Quebra +
                     QStringLiteral("Atenção: esta listagem abre no MÊS CORRENTE. O MDF-e importado com data de emissão de "
                                    "outro mês entrou no banco — mude o PERÍODO da tela, ou use as setas ao lado dele, "
                                    "para vê-lo.");
    }
    // The summary is put in front at the end because the counts are known only after the loop.
    relatorio = QStringLiteral("%1 importado(s), %2 recusado(s) — %3 por ser de terceiro — de %4 arquivo(s).")
                    .arg(importados)
                    .arg(recusados)
                    .arg(terceiros)
                    .arg(total) +
                Quebra + relatorio;
    // One accepted file is enough for success: 1 imported and 9 refused returns true, with the
    // refusals listed in the same report. With none accepted the report comes as a warning and the
    // result is false.
    if (importados > 0) {
        Tools->Sucesso(relatorio);
        return true;
    }
    Tools->Aviso(titulo, relatorio);
    return false;
}

} // namespace

void DefinePonteMDF(std::shared_ptr<IPonteMDF> ponte)
{
    // Passing null goes back to the Dox bridge. An operation that already holds the previous
    // bridge keeps it alive through its own shared_ptr.
    Ponte() = std::move(ponte);
}

void DefineJanelaMDF(std::shared_ptr<IJanelaMDF> janela)
{
    // Passing null detaches the window: screens no longer open and a closing can no longer ask for
    // its data.
    Janela() = std::move(janela);
}

std::shared_ptr<IPonteMDF> PonteMDF()
{
    // The registered bridge wins over Dox. The fallback is a new object on each call, which costs
    // little because it has no state. The result can be null, so every caller must test it.
    if (Ponte()) return Ponte();
    if (!Dox) return nullptr;
    return std::make_shared<TPonteMDFDox>();
}

std::shared_ptr<IJanelaMDF> JanelaMDF()
{
    // Null while no window is registered.
    return Janela();
}

std::shared_ptr<IMDFController> NovoMDFController()
{
    // Each caller gets its own controller, so ID, mode and manifest are not shared between
    // screens; bridge and window are.
    return std::make_shared<TMDFController>();
}
