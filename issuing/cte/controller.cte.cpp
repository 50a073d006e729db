#include "issuing/cte/controller.cte.h"

#include "data/QuorCore.h"
#include "data/QuorEntradaComZero.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "issuing/documento/controller.documento.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_evento.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "platform/EstadosBR.h"

#include <QDateTime>
#include <QDir>

namespace {

const QString Quebra = QStringLiteral("\r\n");
const QString SemPonte = QStringLiteral("A ponte fiscal não está disponível nesta estação.");

QString Linhas(const QStringList& linhas)
{
    return linhas.join(Quebra);
}

// As operações de CT-e da ponte global (Dox), para quando ninguém registrou
// outra ponte.
class TPonteCTDox final : public IPonteCT {
public:
    bool TransmiteCTe(int id, TRetornoCT& retorno) override { return Dox->TransmiteCTe(id, retorno); }
    bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) override
    {
        return Dox->ConsultaCTe(id, retorno, mensagem);
    }
    bool CancelaCTe(int id, const QString& justificativa, QString& mensagem) override
    {
        return Dox->CancelaCTe(id, justificativa, mensagem);
    }
    bool CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem) override
    {
        return Dox->CartaCorrecaoCTe(id, correcoes, mensagem);
    }
    bool ImprimeCTe(int id, QString& mensagem) override { return Dox->ImprimeCTe(id, mensagem); }
    bool ExportaCTe(int id, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaCTe(id, pasta, mensagem);
    }
    bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return Dox->ImprimeEventoCTe(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return Dox->ExportaEventoCTe(id, idEvento, tipo, pasta, mensagem);
    }
    bool EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem) override
    {
        return Dox->EnviaEmailCTe(id, destinatario, mensagem);
    }
    bool EnviaEmail(const QString& para, const QString& copia, const QString& assunto, const QStringList* corpo,
                    const QStringList& anexos, QString& mensagem) override
    {
        return Dox->EnviaEmail(para, copia, assunto, corpo, anexos, mensagem);
    }
};

std::shared_ptr<IPonteCT>& PonteRegistrada()
{
    static std::shared_ptr<IPonteCT> ponte;
    return ponte;
}

std::shared_ptr<IJanelaCT>& Janela()
{
    static std::shared_ptr<IJanelaCT> janela;
    return janela;
}

// Liga a camada "Carregando" com o título enquanto vive; desliga em qualquer
// saída (também quando a ponte lança).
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

} // namespace

void DefinePonteCT(std::shared_ptr<IPonteCT> ponte)
{
    PonteRegistrada() = std::move(ponte);
}

void DefineJanelaCT(std::shared_ptr<IJanelaCT> janela)
{
    Janela() = std::move(janela);
}

std::shared_ptr<IPonteCT> PonteCT()
{
    if (PonteRegistrada()) return PonteRegistrada();
    if (Dox) return std::make_shared<TPonteCTDox>();
    return nullptr;
}

std::shared_ptr<IJanelaCT> JanelaCT()
{
    return Janela();
}

std::shared_ptr<ICTController> NovoCTController()
{
    return std::make_shared<TCTController>();
}

// ---------------------------------------------------------------- navegação e gravação

void TCTController::AbreLista()
{
    if (Janela()) Janela()->AbreTela(FModelo == 67 ? TTelaId::CTeOS : TTelaId::CTe, FID, FModo);
}

void TCTController::AbreCadastro()
{
    if (Janela()) Janela()->AbreTela(FModelo == 67 ? TTelaId::CTeOSCadastro : TTelaId::CTeCadastro, FID, FModo);
}

ICTController& TCTController::SetModo(int modo)
{
    FModo = modo;
    return *this;
}

ICTController& TCTController::SetID(int id)
{
    FID = id;
    return *this;
}

ICTController& TCTController::SetModelo(int modelo)
{
    FModelo = modelo;
    return *this;
}

ICTController& TCTController::SetCT(std::shared_ptr<ICT> ct)
{
    FCT = std::move(ct);
    return *this;
}

bool TCTController::Salva()
{
    return NovoCTModel()->DefinirAcao(FModo).DefinirCT(FCT).salvar();
}

bool TCTController::SalvaNovo(int& id)
{
    return NovoCTModel()->DefinirAcao(1).DefinirCT(FCT).salvar(id);
}

std::shared_ptr<ICT> TCTController::Carrega(int id, const QString& titulo)
{
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(id, ct);
    if (!ct || ct->GetID() == 0) {
        Tools->Aviso(titulo, QStringLiteral("CT-e não encontrado!"));
        return nullptr;
    }
    return ct;
}

bool TCTController::Exclui(int id)
{
    const QString titulo = QStringLiteral("Exclusão do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (ct->GetSITUACAO() != scRascunho) {
        Tools->Aviso(titulo, Linhas({QStringLiteral("O CT-e nº %1 não está mais em rascunho.").arg(ct->GetNCT()),
                                     QStringLiteral("Só o CT-e em RASCUNHO pode ser excluído.")}));
        return false;
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Excluir o CT-e nº %1 (série %2, modelo %3)?")
                                             .arg(ct->GetNCT())
                                             .arg(ct->GetSERIE())
                                             .arg(ct->GetMODELO()),
                                         QStringLiteral("Somente o Suporte pode excluir CT-e devido à numeração."),
                                         QString(),
                                         QStringLiteral("A exclusão é DEFINITIVA e não há como voltar atrás.")})))
        return false;
    if (!PodeSuporte(QStringLiteral("excluir o CT-e nº %1").arg(ct->GetNCT()))) return false;
    if (NovoCTModel()->exclui(id)) {
        Tools->Sucesso(QStringLiteral("CT-e nº %1 excluído.").arg(ct->GetNCT()));
        return true;
    }
    Tools->Aviso(titulo, QStringLiteral("O CT-e não foi excluído — confira se ele ainda está em rascunho."));
    return false;
}

// ---------------------------------------------------------------- operações com a SEFAZ

bool TCTController::Transmite(int id)
{
    const QString titulo = QStringLiteral("Emissão do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    TRetornoCT retorno;
    LimpaRetornoCT(retorno);
    bool autorizado = false;
    {
        TCarregando carregando(QStringLiteral("Transmitindo o CT-e para a SEFAZ..."));
        const auto ponte = PonteCT();
        if (ponte) autorizado = ponte->TransmiteCTe(id, retorno);
        else retorno.xMotivo = SemPonte;
    }
    if (autorizado) {
        ExportaAutomatico(id, ct->GetMODELO());
        Imprime(id);
        return true;
    }
    AvisaTransmissaoNaoAutorizada(titulo, QStringLiteral("CT-e"), retorno.cStat, retorno.Situacao, retorno.Chave,
                                  retorno.xMotivo);
    return false;
}

void TCTController::ExportaAutomatico(int id, int modelo)
{
    ExportaAutomaticoDocumento(
        Config ? Config->GetNFLocalExportXML() : QString(), Config ? Config->GetNFLocalExportModelos() : QString(),
        modelo, QStringLiteral("CT-e"),
        [](bool liga, const QString& titulo) {
            if (Janela()) Janela()->Carregando(liga, titulo);
        },
        [id](const QString& pasta, QString& mensagem) {
            const auto ponte = PonteCT();
            if (!ponte) {
                mensagem = SemPonte;
                return false;
            }
            return ponte->ExportaCTe(id, pasta, mensagem);
        });
}

bool TCTController::Imprime(int id)
{
    QString mensagem = SemPonte;
    const auto ponte = PonteCT();
    const bool ok = ponte && ponte->ImprimeCTe(id, mensagem);
    if (!ok) Tools->Aviso(QStringLiteral("Impressão do CT-e"), mensagem);
    return ok;
}

bool TCTController::Consulta(int id)
{
    const QString titulo = QStringLiteral("Consulta do CT-e");
    TRetornoCT retorno;
    LimpaRetornoCT(retorno);
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Consultando o CT-e na SEFAZ..."));
        const auto ponte = PonteCT();
        if (ponte) ok = ponte->ConsultaCTe(id, retorno, mensagem);
    }
    if (ok && retorno.Situacao >= scAutorizado && retorno.Situacao <= scDenegado) {
        if (!NovoCTModel()->gravaConsulta(id, retorno)) {
            Tools->Aviso(titulo, Linhas({mensagem, QStringLiteral("A resposta da SEFAZ NÃO foi gravada: o CT-e mudou "
                                                                  "de situação durante a consulta.")}));
            return ok;
        }
    }
    if (ok && retorno.Situacao == scAutorizado) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TCTController::Cancela(int id)
{
    const QString titulo = QStringLiteral("Cancelamento do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    QString idade = QStringLiteral("Sem data de autorização gravada.");
    if (ct->GetDATA_AUTORIZACAO().isValid()) {
        // A data gravada é a hora do relógio do estado da empresa: compara com
        // o agora desse mesmo relógio, em qualquer fuso da máquina.
        const QDateTime agora = AgoraNaUF(Config->GetUF());
        const auto relogio = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
        const double horas = double(relogio(ct->GetDATA_AUTORIZACAO()).secsTo(relogio(agora))) / 3600.0;
        if (horas < 24)
            idade = QStringLiteral("Autorizado há %1 hora(s).").arg(Tools->FormataValor(horas, 1, false));
        else
            idade = QStringLiteral("Autorizado há %1 dia(s).").arg(qint64(horas / 24));
    }
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Cancelar o CT-e nº %1 na SEFAZ?").arg(ct->GetNCT()), idade,
                                         QString(), QStringLiteral("O cancelamento é DEFINITIVO.")})))
        return false;
    QString justificativa = QStringLiteral("Conhecimento de Transporte Cancelado Devido a Erro nos Dados");
    for (;;) {
        if (!Tools->InputTexto(QStringLiteral("Justificativa do cancelamento"), justificativa, false, false, false))
            return false;
        justificativa = justificativa.trimmed();
        // A SEFAZ conta caracteres, não bytes.
        const int tamanho = int(justificativa.toUcs4().size());
        if (tamanho >= 15) break;
        Tools->Aviso(titulo, Linhas({QStringLiteral("A SEFAZ exige justificativa de NO MÍNIMO 15 caracteres."),
                                     QStringLiteral("A sua tem %1 — escreva o motivo por extenso.").arg(tamanho)}));
    }
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Cancelando o CT-e na SEFAZ..."));
        const auto ponte = PonteCT();
        if (ponte) ok = ponte->CancelaCTe(id, justificativa, mensagem);
        if (ok) {
            // A consulta só atualiza a linha com o XML do cancelamento: o
            // evento já está registrado e gravado, e uma falha aqui não pode
            // esconder do usuário que o CT-e foi cancelado.
            try {
                TRetornoCT retorno;
                LimpaRetornoCT(retorno);
                QString msgConsulta;
                if (ponte->ConsultaCTe(id, retorno, msgConsulta) && retorno.Situacao >= scAutorizado &&
                    retorno.Situacao <= scDenegado)
                    NovoCTModel()->gravaConsulta(id, retorno);
            } catch (...) {
            }
        }
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("CT-e CANCELADO na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

bool TCTController::PedeCorrecao(int numero, TCorrecaoCT& correcao)
{
    const QString titulo = QStringLiteral("Carta de correção");
    correcao = TCorrecaoCT();
    // Um texto obrigatório, limpo e cortado; false quando o usuário desiste.
    const auto pede = [&](const QString& pergunta, int maximo, const QString& vazio, QString& saida) {
        QString texto;
        for (;;) {
            if (!Tools->InputMemo(pergunta, texto, 1, maximo)) return false;
            saida = Tools->LimpaTexto(texto, false, maximo);
            if (!saida.isEmpty()) return true;
            Tools->Aviso(titulo, vazio);
        }
    };
    if (!pede(QStringLiteral("Correção %1 - GRUPO alterado (ide, emit, rem, dest, vPrest, imp...)").arg(numero), 20,
              QStringLiteral("Informe o GRUPO alterado — é o nome do grupo no leiaute do CT-e."), correcao.Grupo))
        return false;
    if (!pede(QStringLiteral("Correção %1 - CAMPO alterado (o nome da tag: xMunIni, xNome, vTPrest...)").arg(numero), 20,
              QStringLiteral("Informe o CAMPO alterado — é o nome da tag no leiaute do CT-e."), correcao.Campo))
        return false;
    if (!pede(QStringLiteral("Correção %1 - VALOR novo do campo").arg(numero), 500,
              QStringLiteral("Informe o VALOR novo do campo."), correcao.Valor))
        return false;
    int item = 0;
    // O 0 vale aqui: é a correção que não é de um item.
    if (!InputInteiroComZero(
            QStringLiteral("Correção %1 - número do ITEM alterado (0 quando não é de um item)").arg(numero), item))
        item = 0;
    if (item < 0 || item > 99) {
        Tools->Aviso(titulo,
                     QStringLiteral("O número do item vai de 1 a 99 — fora dessa faixa a correção vai SEM item."));
        item = 0;
    }
    correcao.NroItem = item;
    return true;
}

bool TCTController::CartaCorrecao(int id)
{
    const QString titulo = QStringLiteral("Carta de correção");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (ct->GetSITUACAO() != scAutorizado) {
        Tools->Aviso(titulo, QStringLiteral("Somente CT-e AUTORIZADO aceita carta de correção!"));
        return false;
    }
    const int carta = NovoCTEventoModel()->proximaSequencia(id, 2);
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Enviar a %1ª carta de correção do CT-e nº %2?").arg(carta).arg(ct->GetNCT()),
                    QString(), QStringLiteral("Cada carta fica registrada na SEFAZ e a nova NÃO substitui as anteriores."),
                    QString(),
                    QStringLiteral("A carta corrige ERRO DE REDAÇÃO. Ela não pode corrigir o valor da prestação, base de"),
                    QStringLiteral("cálculo, alíquota, diferença de preço ou quantidade, não pode trocar o emitente, o"),
                    QStringLiteral("tomador, o remetente nem o destinatário, e não pode mudar a data de emissão."),
                    QString(),
                    QStringLiteral("Cada correção é digitada em quatro perguntas: o GRUPO alterado, o CAMPO alterado, o"),
                    QStringLiteral("VALOR novo e o número do ITEM (0 quando a correção não é de um item da carga).")})))
        return false;

    // O leiaute aceita até 999 correções numa carta.
    constexpr int MaximoCorrecoes = 999;
    TCorrecoesCT correcoes;
    for (;;) {
        TCorrecaoCT correcao;
        if (!PedeCorrecao(int(correcoes.size()) + 1, correcao)) {
            if (correcoes.empty()) return false;
            break;
        }
        correcoes.push_back(correcao);
        if (int(correcoes.size()) >= MaximoCorrecoes) break;
        if (!Tools->Confirma(titulo, Linhas({QStringLiteral("%1 correção(ões) nesta carta.").arg(correcoes.size()),
                                             QString(), QStringLiteral("Acrescentar OUTRA correção?")})))
            break;
    }

    QString resumo;
    for (size_t i = 0; i < correcoes.size(); ++i) {
        const TCorrecaoCT& c = correcoes[i];
        if (c.NroItem < 1)
            resumo += QStringLiteral("%1) %2.%3 = %4").arg(i + 1).arg(c.Grupo, c.Campo, c.Valor);
        else
            resumo += QStringLiteral("%1) %2.%3 (item %4) = %5").arg(i + 1).arg(c.Grupo, c.Campo).arg(c.NroItem).arg(c.Valor);
        resumo += Quebra;
    }
    resumo = resumo.trimmed();
    if (!Tools->Confirma(titulo, Linhas({QStringLiteral("Confirma a %1ª carta de correção do CT-e nº %2?")
                                             .arg(carta)
                                             .arg(ct->GetNCT()),
                                         QString(), resumo})))
        return false;

    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Enviando a carta de correção..."));
        const auto ponte = PonteCT();
        if (ponte) ok = ponte->CartaCorrecaoCTe(id, correcoes, mensagem);
    }
    if (ok) Tools->Sucesso(Linhas({QStringLiteral("Carta de correção REGISTRADA na SEFAZ."), mensagem}));
    else Tools->Aviso(titulo, mensagem);
    return ok;
}

// ---------------------------------------------------------------- documentos e arquivos

bool TCTController::ImprimeEvento(int id, int idEvento, int tipo)
{
    QString mensagem = SemPonte;
    const auto ponte = PonteCT();
    const bool ok = ponte && ponte->ImprimeEventoCTe(id, idEvento, tipo, mensagem);
    if (!ok) Tools->Aviso(QStringLiteral("Documento do evento"), mensagem);
    return ok;
}

bool TCTController::ExportaEvento(int id, int idEvento, int tipo)
{
    QString pasta;
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para exportar o evento"), pasta, true) ||
        pasta.trimmed().isEmpty())
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Exportando o evento..."));
        const auto ponte = PonteCT();
        if (ponte) ok = ponte->ExportaEventoCTe(id, idEvento, tipo, pasta, mensagem);
    }
    if (!ok) Tools->Aviso(QStringLiteral("Exportação do evento"), mensagem);
    return ok;
}

bool TCTController::Exporta(int id)
{
    const QString titulo = QStringLiteral("Exportação do CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (ct->GetSITUACAO() == scRascunho) {
        // O rascunho ainda não tem XML: ele nasce na transmissão.
        Tools->Aviso(titulo,
                     Linhas({QStringLiteral("O CT-e nº %1 é um RASCUNHO: ainda não foi transmitido, então não tem XML nem "
                                            "DACTE para exportar.")
                                 .arg(ct->GetNCT()),
                             QString(),
                             QStringLiteral("Transmita o CT-e; depois de autorizado, o XML e o PDF ficam disponíveis para "
                                            "exportar.")}));
        return false;
    }
    QString pasta;
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para exportar o CT-e"), pasta, true) ||
        pasta.trimmed().isEmpty())
        return false;
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Exportando o CT-e..."));
        const auto ponte = PonteCT();
        if (ponte) ok = ponte->ExportaCTe(id, pasta, mensagem);
    }
    if (!ok) Tools->Aviso(QStringLiteral("Exportação do CT-e"), mensagem);
    return ok;
}

bool TCTController::Clona(int id, int& novoId)
{
    novoId = 0;
    const QString titulo = QStringLiteral("Clonar CT-e");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (!Tools->Confirma(
            titulo,
            Linhas({QStringLiteral("Clonar o CT-e nº %1 (série %2, modelo %3)?")
                        .arg(ct->GetNCT())
                        .arg(ct->GetSERIE())
                        .arg(ct->GetMODELO()),
                    QString(),
                    QStringLiteral("Nasce um RASCUNHO novo, com o PRÓXIMO número da sua numeração, trazendo as cinco"),
                    QStringLiteral("partes (tomador, remetente, destinatário, expedidor e recebedor), os componentes do"),
                    QStringLiteral("valor da prestação, a carga, os documentos transportados e os anteriores, o ICMS e o"),
                    QStringLiteral("IBS/CBS exatamente como estão."), QString(),
                    QStringLiteral("Não vem nada do documento original: chave, protocolo, XML, situação e os eventos"),
                    QStringLiteral("ficam só nele."), QString(),
                    QStringLiteral("As DATAS da viagem, os valores e a carga vêm como estão — confira antes de "
                                   "transmitir.")})))
        return false;
    if (NovoCTModel()->clona(id, novoId)) return true;
    Tools->Aviso(titulo, QStringLiteral("O CT-e não foi clonado!"));
    return false;
}

bool TCTController::EnviaEmail(int id)
{
    const QString titulo = QStringLiteral("Envio por e-mail");
    const auto ct = Carrega(id, titulo);
    if (!ct) return false;
    if (ct->GetSITUACAO() != scAutorizado) {
        Tools->Aviso(titulo, QStringLiteral("Só dá para enviar por e-mail o CT-e AUTORIZADO!"));
        return false;
    }
    QString endereco = ct->GetTOMA_EMAIL().trimmed();
    if (!Tools->InputTexto(QStringLiteral("E-mail do destinatário do CT-e nº %1").arg(ct->GetNCT()), endereco, false,
                           false, false))
        return false;
    endereco = endereco.trimmed();
    QString mensagem = SemPonte;
    bool ok = false;
    {
        TCarregando carregando(QStringLiteral("Enviando o e-mail..."));
        const auto ponte = PonteCT();
        if (ponte) ok = ponte->EnviaEmailCTe(id, endereco, mensagem);
    }
    if (ok) Tools->Sucesso(mensagem);
    else Tools->Aviso(titulo, mensagem);
    return ok;
}
