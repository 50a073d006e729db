#include "issuing/nfe/controller.nf.h"

#include "app/QuorCore.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/model.nf_venda.h"

#include <QDir>
#include <QStandardItemModel>

namespace {

const QString Quebra = QStringLiteral("\r\n");

std::shared_ptr<IPonteNF>& Ponte()
{
    static std::shared_ptr<IPonteNF> ponte;
    return ponte;
}

std::shared_ptr<IJanelaNF>& Janela()
{
    static std::shared_ptr<IJanelaNF> janela;
    return janela;
}

QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

// Liga a camada "Carregando" enquanto vive; desliga em qualquer saída.
class TCarregando {
public:
    explicit TCarregando(const QString& situacao)
    {
        if (Janela()) Janela()->Carregando(true, situacao);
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

const QString SemPonte = QStringLiteral("A ponte fiscal não está disponível nesta estação.");

class TNFController final : public INFController {
public:
    void AbreLista() override
    {
        if (Janela()) Janela()->AbreTela(FModelo == 55 ? 30 : 29, FID, FModo);
    }
    void AbreCadastro() override
    {
        if (Janela()) Janela()->AbreTela(FModelo == 55 ? 32 : 31, FID, FModo);
    }
    INFController& Modo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    INFController& ID(int id) override
    {
        FID = id;
        return *this;
    }
    INFController& Modelo(int modelo) override
    {
        FModelo = modelo;
        return *this;
    }
    INFController& NF(std::shared_ptr<INF> nf) override
    {
        FNF = std::move(nf);
        return *this;
    }
    bool Salva() override { return NovoNFModel()->DefinirAcao(FModo).DefinirNF(FNF).salvar(); }
    bool Insere(int& id) override { return NovoNFModel()->DefinirAcao(1).DefinirNF(FNF).salvar(id); }
    bool Transmite(int id) override;
    bool Imprime(int id, int formato) override;
    bool Consulta(int id) override;
    bool EmiteDaVenda(int idVenda, int modelo, const QString& documento) override;

private:
    void ExportaAutomatico(int id, int modelo);

    int FModo = 0;
    int FID = 0;
    int FModelo = 65;
    std::shared_ptr<INF> FNF;
};

bool TNFController::Transmite(int id)
{
    const QString titulo = QStringLiteral("Emissão da NF");
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    if (nf->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("NF não encontrada!"));
        return false;
    }

    // NFC-e: o consumidor.
    if (nf->GetMODELO() == 65) {
        QString doc = Tools->LimpaDoc(nf->GetDEST_CNPJCPF());
        QString nome;
        bool grava = false;
        if (doc.isEmpty()) {
            QString digitado;
            if (Tools->InputDoc(QStringLiteral("CPF do consumidor"), digitado, false, false) &&
                !Tools->LimpaDoc(digitado).isEmpty()) {
                doc = Tools->LimpaDoc(digitado);
                Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
                grava = true;
            }
        } else if (nf->GetID_CLIENTE() <= 1 && nf->GetSITUACAO() == snRascunho) {
            Tools->InputTexto(QStringLiteral("Nome do consumidor (opcional)"), nome, false, false, false);
            grava = true;
        }
        if (grava && !NovoNFModel()->gravaDestinatario(id, doc, nome)) {
            Tools->Erro(titulo, Linhas({QStringLiteral("Não foi possível gravar o CPF do consumidor nesta NF."),
                                        QStringLiteral("A emissão foi cancelada — confira a situação da nota e tente de novo.")}));
            return false;
        }
    }

    // NF-e de ajuste sem documento referenciado.
    if (nf->GetFINNFE() == 3) {
        QStandardItemModel refs;
        NovoNFRefModel()->get(refs, id);
        if (refs.rowCount() == 0 &&
            !Tools->Confirma(titulo, Linhas({QStringLiteral("Esta NF-e é de AJUSTE e não tem documento referenciado."),
                                             QStringLiteral("A SEFAZ autoriza assim, mas a escrituração pede a nota de origem."),
                                             QString(), QStringLiteral("Transmitir mesmo assim?")})))
            return false;
    }

    TRetornoNF retorno;
    bool autorizada = false;
    {
        TCarregando carregando(QStringLiteral("Transmitindo a NF para a SEFAZ..."));
        if (Ponte()) autorizada = Ponte()->TransmiteNF(id, retorno);
        else retorno.xMotivo = SemPonte;
    }
    if (autorizada) {
        ExportaAutomatico(id, nf->GetMODELO());
        Imprime(id, 0);
        return true;
    }

    if (retorno.cStat == 206) {
        const QString pergunta = Linhas(
            {QStringLiteral("A SEFAZ recusou: cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo), QString(),
             QStringLiteral("A numeração %1 (série %2) já está INUTILIZADA na SEFAZ e não pode mais ser usada.")
                 .arg(nf->GetNNF())
                 .arg(nf->GetSERIE().trimmed()),
             QString(), QStringLiteral("Marcar esta NF como INUTILIZADA (cStat 102)?"),
             QStringLiteral("Responda NÃO para deixá-la REJEITADA e trocar a série antes de transmitir de novo.")});
        if (Tools->Confirma(titulo, pergunta)) {
            if (NovoNFModel()->marcaInutilizada(id, 102, QString(),
                                                QStringLiteral("Numeracao ja inutilizada na SEFAZ - ") + retorno.xMotivo))
                Tools->Sucesso(QStringLiteral("NF marcada como INUTILIZADA (cStat 102)."));
            else
                Tools->Aviso(titulo, QStringLiteral("Não foi possível marcar a NF como inutilizada."));
        }
    } else if (retorno.cStat > 0) {
        Tools->Erro(titulo, QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo));
    } else if (retorno.Chave.trimmed().isEmpty()) {
        Tools->Aviso(titulo, retorno.xMotivo);
    } else {
        Tools->Erro(titulo,
                    Linhas({retorno.xMotivo, QString(),
                            QStringLiteral("A NF NÃO foi transmitida e voltou para REJEITADA — dá para corrigir e "
                                           "transmitir de novo."),
                            QStringLiteral("Confira a internet antes de tentar. Se o erro se repetir, avise o suporte.")}));
    }
    return false;
}

void TNFController::ExportaAutomatico(int id, int modelo)
{
    const QString pasta = Config ? Config->GetNFLocalExportXML().trimmed() : QString();
    if (pasta.isEmpty()) return;
    const QString modelos = QStringLiteral(",") + Config->GetNFLocalExportModelos().trimmed() + QStringLiteral(",");
    if (!modelos.contains(QStringLiteral(",%1,").arg(modelo))) return;
    QString problema;
    {
        TCarregando carregando(QStringLiteral("Exportando o XML e o PDF da NF..."));
        try {
            if (!QDir().mkpath(pasta)) {
                problema = QStringLiteral("Não foi possível usar a pasta: ") + pasta;
            } else {
                QString mensagem;
                if (!Ponte()) problema = SemPonte;
                else if (!Ponte()->ExportaNF(id, pasta, mensagem)) problema = mensagem;
            }
        } catch (...) {
            problema = TextoDaExcecao(std::current_exception());
        }
    }
    if (!problema.isEmpty())
        Tools->Aviso(QStringLiteral("Exportação automática"),
                     Linhas({QStringLiteral("A NF foi AUTORIZADA normalmente, mas a cópia automática do XML/PDF não saiu:"),
                             problema, QString(),
                             QStringLiteral("Confira a pasta da exportação automática na aba Fiscal da Configuração.")}));
}

bool TNFController::Imprime(int id, int formato)
{
    QString mensagem = SemPonte;
    const bool ok = Ponte() && Ponte()->ImprimeNF(id, formato, mensagem);
    if (!ok) Tools->Aviso(QStringLiteral("Impressão da NF"), mensagem);
    return ok;
}

bool TNFController::Consulta(int id)
{
    const QString titulo = QStringLiteral("Consulta da NF");
    TRetornoNF retorno;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Consultando a NF na SEFAZ..."));
        if (Ponte()) ok = Ponte()->ConsultaNF(id, retorno, mensagem);
    }
    if (!ok) {
        Tools->Aviso(titulo, mensagem);
        return false;
    }
    if (retorno.Situacao >= snAutorizada && retorno.Situacao <= snDenegada) {
        if (!NovoNFModel()->gravaConsulta(id, retorno)) {
            Tools->Aviso(titulo, Linhas({mensagem, QString(),
                                         QStringLiteral("A resposta da SEFAZ NÃO foi gravada: a NF mudou de situação "
                                                        "durante a consulta.")}));
            return true;
        }
    }
    if (retorno.Situacao == snAutorizada) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return true;
}

bool TNFController::EmiteDaVenda(int idVenda, int modelo, const QString& documento)
{
    int idNF = 0;
    if (!NovoNFVendaModel()->gera(idVenda, modelo, idNF, documento)) return false;
    if (modelo == 55) {
        Modo(2).ID(idNF).Modelo(55).AbreCadastro();
        return true;
    }
    return Transmite(idNF);
}

} // namespace

void DefinePonteNF(std::shared_ptr<IPonteNF> ponte)
{
    Ponte() = std::move(ponte);
}

void DefineJanelaNF(std::shared_ptr<IJanelaNF> janela)
{
    Janela() = std::move(janela);
}

std::shared_ptr<INFController> NovoNFController()
{
    return std::make_shared<TNFController>();
}
