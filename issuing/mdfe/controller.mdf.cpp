#include "issuing/mdfe/controller.mdf.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_import.h"
#include "issuing/nfe/ponte.fiscal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Quebra = QStringLiteral("\r\n");
const QString SemPonte = QStringLiteral("A ponte fiscal não está disponível nesta estação.");

QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

std::shared_ptr<IPonteMDF>& Ponte()
{
    static std::shared_ptr<IPonteMDF> ponte;
    return ponte;
}

std::shared_ptr<IJanelaMDF>& Janela()
{
    static std::shared_ptr<IJanelaMDF> janela;
    return janela;
}

// A ponte do programa: as operações do MDF-e do Dox.
class TPonteMDFDox final : public IPonteMDF {
public:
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

// Liga a camada "Carregando" com o título enquanto vive; desliga em
// qualquer saída, também na de uma exceção.
class TCarregando {
public:
    explicit TCarregando(const QString& titulo)
    {
        if (Janela()) Janela()->Carregando(true, titulo);
    }
    ~TCarregando()
    {
        try {
            if (Janela()) Janela()->Carregando(false, QString());
        } catch (...) {
        }
    }
    TCarregando(const TCarregando&) = delete;
    TCarregando& operator=(const TCarregando&) = delete;
};

// Consulta que segue um cancelamento ou um encerramento aceito: traz a
// situação nova para a tabela (só o que a consulta diz que é para gravar).
void ConsultaEGrava(IPonteMDF& ponte, int id)
{
    TRetornoMDF retorno;
    QString mensagem;
    if (ponte.ConsultaMDFe(id, retorno, mensagem) && retorno.Situacao >= smAutorizado &&
        retorno.Situacao <= smEncerrado)
        NovoMDFModel()->gravaConsulta(id, retorno);
}

class TMDFController final : public IMDFController {
public:
    TMDFController() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TMDFController(std::shared_ptr<IConfigFiscal> fiscal) : Config(std::move(fiscal)) {}

    void AbreLista() override
    {
        if (Janela()) Janela()->AbreTela(TTelaId::MDFe, FID, FModo);
    }
    void AbreCadastro() override
    {
        if (Janela()) Janela()->AbreTela(TTelaId::MDFeCadastro, FID, FModo);
    }
    IMDFController& Modo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    IMDFController& ID(int id) override
    {
        FID = id;
        return *this;
    }
    IMDFController& MDF(std::shared_ptr<IMDF> mdf) override
    {
        FMDF = std::move(mdf);
        return *this;
    }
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
    // Justificativa de 15 caracteres ou mais (false quando o usuário desiste).
    bool PedeJustificativa(const QString& titulo, QString& texto);

    int FModo = 0;
    int FID = 0;
    std::shared_ptr<IMDF> FMDF;
    // Configurações que a classe lê (emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigFiscal> Config;
};

std::shared_ptr<IMDF> TMDFController::Carrega(int id, const QString& titulo)
{
    std::shared_ptr<IMDF> mdf = NovoMDFModel()->find(id);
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
    if (mdf->GetSITUACAO() != smRascunho) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("O MDF-e nº %1 não está mais em rascunho.").arg(mdf->GetNMDF()),
                                     QStringLiteral("Só o MDF-e em RASCUNHO pode ser excluído.")}));
        return false;
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Excluir o MDF-e nº %1 (série %2, modelo %3)?")
                                             .arg(mdf->GetNMDF())
                                             .arg(mdf->GetSERIE())
                                             .arg(mdf->GetMODELO()),
                                         QString(), QStringLiteral("Somente o Suporte pode excluir MDF-e devido à numeração."),
                                         QString(), QStringLiteral("A exclusão é DEFINITIVA e não há como voltar atrás.")})))
        return false;
    if (!PodeSuporte(QStringLiteral("excluir o MDF-e nº %1").arg(mdf->GetNMDF()))) return false;
    if (NovoMDFModel()->exclui(id)) {
        Tools->Sucesso(QStringLiteral("MDF-e nº %1 excluído.").arg(mdf->GetNMDF()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("O MDF-e não foi excluído — confira se ele ainda está em rascunho."));
    return false;
}

bool TMDFController::Transmite(int id)
{
    const QString titulo = QStringLiteral("Emissão do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    TRetornoMDF retorno;
    LimpaRetornoMDF(retorno);
    bool autorizado = false;
    {
        TCarregando carregando(QStringLiteral("Transmitindo o MDF-e para a SEFAZ..."));
        if (const auto ponte = PonteMDF()) autorizado = ponte->TransmiteMDFe(id, retorno);
        else retorno.xMotivo = SemPonte;
    }
    if (autorizado) {
        ExportaAutomatico(id, mdf->GetMODELO());
        Imprime(id);
        return true;
    }
    AvisaTransmissaoNaoAutorizada(titulo, QStringLiteral("MDF-e"), retorno.cStat, retorno.Situacao, retorno.Chave,
                                  retorno.xMotivo);
    return false;
}

void TMDFController::ExportaAutomatico(int id, int modelo)
{
    ExportaAutomaticoDocumento(
        Config ? Config->GetNFLocalExportXML() : QString(), Config ? Config->GetNFLocalExportModelos() : QString(),
        modelo, QStringLiteral("MDF-e"),
        [](bool liga, const QString& titulo) {
            if (Janela()) Janela()->Carregando(liga, titulo);
        },
        [id](const QString& pasta, QString& mensagem) {
            const auto ponte = PonteMDF();
            if (!ponte) {
                mensagem = SemPonte;
                return false;
            }
            return ponte->ExportaMDFe(id, pasta, mensagem);
        });
}

bool TMDFController::Imprime(int id)
{
    QString mensagem = SemPonte;
    const auto ponte = PonteMDF();
    const bool ok = ponte && ponte->ImprimeMDFe(id, mensagem);
    if (!ok) Tools->Aviso(QStringLiteral("Impressão do MDF-e"), mensagem);
    return ok;
}

bool TMDFController::Exporta(int id)
{
    QString pasta;
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para exportar o MDF-e"), pasta, true) ||
        pasta.trimmed().isEmpty())
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Exportando o MDF-e..."));
        if (const auto ponte = PonteMDF()) ok = ponte->ExportaMDFe(id, pasta, mensagem);
    }
    if (!ok) Tools->Aviso(QStringLiteral("Exportação do MDF-e"), mensagem);
    return ok;
}

bool TMDFController::ImprimeEvento(int id, int idEvento, int tipo)
{
    QString mensagem = SemPonte;
    const auto ponte = PonteMDF();
    const bool ok = ponte && ponte->ImprimeEventoMDFe(id, idEvento, tipo, mensagem);
    if (!ok) Tools->Aviso(QStringLiteral("Documento do evento"), mensagem);
    return ok;
}

bool TMDFController::ExportaEvento(int id, int idEvento, int tipo)
{
    QString pasta;
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para exportar o evento"), pasta, true) ||
        pasta.trimmed().isEmpty())
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Exportando o evento..."));
        if (const auto ponte = PonteMDF()) ok = ponte->ExportaEventoMDFe(id, idEvento, tipo, pasta, mensagem);
    }
    if (!ok) Tools->Aviso(QStringLiteral("Exportação do evento"), mensagem);
    return ok;
}

bool TMDFController::Consulta(int id)
{
    const QString titulo = QStringLiteral("Consulta do MDF-e");
    TRetornoMDF retorno;
    LimpaRetornoMDF(retorno);
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Consultando o MDF-e na SEFAZ..."));
        if (const auto ponte = PonteMDF()) ok = ponte->ConsultaMDFe(id, retorno, mensagem);
    }
    if (!ok) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    if (retorno.Situacao >= smAutorizado && retorno.Situacao <= smEncerrado &&
        !NovoMDFModel()->gravaConsulta(id, retorno)) {
        Tools->Aviso(titulo, Linhas({mensagem, QString(),
                                     QStringLiteral("A resposta da SEFAZ NÃO foi gravada: o MDF-e mudou de situação "
                                                    "durante a consulta.")}));
        return true;
    }
    if (retorno.Situacao == smAutorizado || retorno.Situacao == smEncerrado) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return true;
}

bool TMDFController::PedeJustificativa(const QString& titulo, QString& texto)
{
    texto = QStringLiteral("Manifesto Eletronico de Documentos Fiscais Cancelado Devido a Erro nos Dados");
    for (;;) {
        if (!Tools->InputTexto(QStringLiteral("Justificativa do cancelamento"), texto, false, false, false))
            return false;
        texto = texto.trimmed();
        // Conta caracteres, não unidades de UTF-16 nem bytes.
        const int tamanho = int(texto.toUcs4().size());
        if (tamanho >= 15) return true;
        Tools->Aviso(titulo, Linhas({QStringLiteral("A SEFAZ exige justificativa de NO MÍNIMO 15 caracteres."),
                                     QStringLiteral("A sua tem %1 — escreva o motivo por extenso.").arg(tamanho)}));
    }
}

bool TMDFController::Cancela(int id)
{
    const QString titulo = QStringLiteral("Cancelamento do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    if (mdf->GetSITUACAO() == smEncerrado) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("Este MDF-e está ENCERRADO."),
                                     QStringLiteral("Manifesto encerrado não se cancela — a viagem já foi cumprida.")}));
        return false;
    }
    QString idade = QStringLiteral("Sem data de autorização gravada.");
    const QDateTime autorizado = mdf->GetDATA_AUTORIZACAO();
    if (autorizado.isValid() && autorizado.date() > QDate(1899, 12, 30)) {
        // A data gravada é a hora do relógio do estado da empresa: compara com
        // o agora desse mesmo relógio, em qualquer fuso da máquina.
        const QDateTime agora = AgoraNaUF();
        const auto relogio = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
        const double horas = double(relogio(autorizado).secsTo(relogio(agora))) / 3600.0;
        if (horas < 24)
            idade = QStringLiteral("Autorizado há %1 hora(s).").arg(Tools->FormataValor(horas, 1, false));
        else
            idade = QStringLiteral("Autorizado há %1 dia(s).").arg(int(horas / 24));
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Cancelar o MDF-e nº %1 na SEFAZ?").arg(mdf->GetNMDF()), idade,
                                         QString(), QStringLiteral("O cancelamento é DEFINITIVO.")})))
        return false;
    QString justificativa;
    if (!PedeJustificativa(titulo, justificativa)) return false;

    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Cancelando o MDF-e na SEFAZ..."));
        if (const auto ponte = PonteMDF()) {
            ok = ponte->CancelaMDFe(id, justificativa, mensagem);
            if (ok) ConsultaEGrava(*ponte, id);
        }
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("MDF-e CANCELADO na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TMDFController::Encerra(int id)
{
    const QString titulo = QStringLiteral("Encerramento do MDF-e");
    const auto mdf = Carrega(id, titulo);
    if (!mdf) return false;
    if (mdf->GetSITUACAO() == smEncerrado) {
        Tools->Aviso(titulo, QStringLiteral("Este MDF-e já está ENCERRADO."));
        return false;
    }
    if (mdf->GetSITUACAO() != smAutorizado) {
        Tools->Aviso(titulo, QStringLiteral("Somente MDF-e AUTORIZADO pode ser encerrado!"));
        return false;
    }
    TEncerramentoMDF dados;
    if (!Janela() || !Janela()->PedeEncerramento(id, dados)) return false;

    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Encerrando o MDF-e na SEFAZ..."));
        if (const auto ponte = PonteMDF()) {
            ok = ponte->EncerraMDFe(id, dados.CodUF, QDateTime(dados.Data, QTime(0, 0)), dados.CodMunicipio, mensagem);
            if (ok) ConsultaEGrava(*ponte, id);
        }
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("MDF-e ENCERRADO na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TMDFController::Clona(int id, int& novoID)
{
    const QString titulo = QStringLiteral("Clonar MDF-e");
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

    int importados = 0, recusados = 0, terceiros = 0;
    QString relatorio;
    {
        TCarregando carregando(QStringLiteral("Importando os XMLs..."));
        auto importador = NovoMDFImportModel();
        for (int i = 0; i < total; ++i) {
            const QString nome = QFileInfo(arquivos[i]).fileName();
            if (Janela())
                Janela()->DetalheCarregando(QStringLiteral("Arquivo %1 de %2: %3").arg(i + 1).arg(total).arg(nome));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            TRetornoImportMDF retorno;
            try {
                importador->importaArquivo(arquivos[i], retorno);
            } catch (...) {
                importador->limpaRetorno(retorno);
                retorno.Mensagem = QStringLiteral("Erro inesperado: ") + TextoDaExcecao(std::current_exception());
            }
            if (retorno.Sucesso) {
                ++importados;
            } else {
                ++recusados;
                if (retorno.Terceiro) ++terceiros;
            }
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
        relatorio += Quebra + Quebra +
                     QStringLiteral("Atenção: esta listagem abre no MÊS CORRENTE. O MDF-e importado com data de emissão de "
                                    "outro mês entrou no banco — mude o PERÍODO da tela, ou use as setas ao lado dele, "
                                    "para vê-lo.");
    }
    relatorio = QStringLiteral("%1 importado(s), %2 recusado(s) — %3 por ser de terceiro — de %4 arquivo(s).")
                    .arg(importados)
                    .arg(recusados)
                    .arg(terceiros)
                    .arg(total) +
                Quebra + relatorio;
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
    Ponte() = std::move(ponte);
}

void DefineJanelaMDF(std::shared_ptr<IJanelaMDF> janela)
{
    Janela() = std::move(janela);
}

std::shared_ptr<IPonteMDF> PonteMDF()
{
    if (Ponte()) return Ponte();
    if (!Dox) return nullptr;
    return std::make_shared<TPonteMDFDox>();
}

std::shared_ptr<IJanelaMDF> JanelaMDF()
{
    return Janela();
}

std::shared_ptr<IMDFController> NovoMDFController()
{
    return std::make_shared<TMDFController>();
}
