#pragma once
// Partes iguais dos controladores dos documentos fiscais (NF, CT-e, MDF-e): a
// camada "Carregando" em volta de uma operação da ponte, o aviso de uma
// transmissão que não terminou autorizada, a cópia automática do XML e do PDF
// de um documento autorizado, a exportação para uma pasta escolhida, a
// justificativa, a idade da autorização, a exclusão do rascunho e o desfecho
// de uma consulta. Cada controlador passa o que é só seu (textos do
// documento, a chamada da ponte, o modelo).
#include "data/QuorProgresso.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// O aviso de quando a estação não tem a ponte fiscal.
QString SemPonteFiscal();
// As linhas de uma mensagem, separadas por "\r\n".
QString LinhasDocumento(const QStringList& linhas);

// A transmissão não terminou autorizada: o erro da SEFAZ (cStat > 0), o
// aviso de quem nem montou o documento (sem chave), o documento enviado sem
// desfecho (situação 1: segue transmitindo, o motivo diz o que fazer) ou o
// que não saiu e voltou para rejeitado. documento: "CT-e", "MDF-e".
void AvisaTransmissaoNaoAutorizada(const QString& titulo, const QString& documento, int cStat, int situacao,
                                   const QString& chave, const QString& motivo);

// Liga (true, com o título) e desliga a camada "Carregando" da tela.
using TMostraCarregando = std::function<void(bool, const QString&)>;
// Manda o XML e o PDF para a pasta; false com o motivo em mensagem.
using TExportaDocumento = std::function<bool(const QString& pasta, QString& mensagem)>;

// A cópia automática de um documento autorizado: só com a pasta da
// exportação automática configurada e o modelo na lista (modelos separados
// por vírgula); a falha vira aviso, sem desfazer a autorização.
void ExportaAutomaticoDocumento(const QString& pasta, const QString& modelos, int modelo, const QString& documento,
                                const TMostraCarregando& carregando, const TExportaDocumento& exporta);

// Liga a camada "Carregando" com o título enquanto vive e a desliga em
// qualquer saída (também na de uma exceção).
class TCarregandoDocumento {
public:
    TCarregandoDocumento(TMostraCarregando carregando, const QString& titulo);
    ~TCarregandoDocumento();
    TCarregandoDocumento(const TCarregandoDocumento&) = delete;
    TCarregandoDocumento& operator=(const TCarregandoDocumento&) = delete;

private:
    TMostraCarregando FCarregando;
};

// Uma operação da ponte com a camada "Carregando" ligada. A mensagem começa
// com o aviso de ponte ausente: a operação a troca quando roda.
bool OperaComCarregando(const TMostraCarregando& carregando, const QString& titulo, QString& mensagem,
                        const std::function<bool(QString& mensagem)>& operacao);

// OperaComCarregando de uma chamada à SEFAZ (consulta, eventos): a operação
// roda fora da thread da janela, com a caixa de espera dizendo o título, e a
// espera termina no prazo da comunicação da ponte.
bool OperaNaRede(const TMostraCarregando& carregando, const QString& titulo, QString& mensagem,
                 const std::function<bool(QString& mensagem)>& operacao);

// Uma operação da ponte sem camada (impressão); avisa com o título a falha.
bool OperaOuAvisa(const QString& titulo, const std::function<bool(QString& mensagem)>& operacao);

// Exporta para uma pasta que o usuário escolhe: "Escolha a pasta para
// exportar <oque>", "Exportando <oque>..." e, na falha, o aviso "Exportação
// d<oque>" (oque com o artigo: "o CT-e", "a NF", "o evento"). false também
// quando o usuário desiste ou a pasta vem vazia.
bool ExportaParaPastaEscolhida(const QString& oque, const TMostraCarregando& carregando,
                               const TExportaDocumento& exporta);

// Justificativa (cancelamento, inutilização) de 15 caracteres ou mais,
// contados como a SEFAZ conta; texto entra com a sugestão. false quando o
// usuário desiste.
bool PedeJustificativaDocumento(const QString& titulo, const QString& pergunta, QString& texto);

// "<autorizado> há N hora(s)." ou "... há N dia(s).", a idade da autorização
// no relógio do estado da empresa (agora é lido só com data gravada); sem
// data válida, "Sem data de autorização gravada.". autorizado: "Autorizado",
// "Autorizada".
QString IdadeDaAutorizacao(const QDateTime& autorizacao, const std::function<QDateTime()>& agora,
                           const QString& autorizado);

// O rascunho a excluir. Documento: "CT-e", "MDF-e"; Espacado: linhas em
// branco entre as frases da pergunta.
struct TExclusaoRascunho {
    QString Documento;
    int Numero = 0;
    int Serie = 0;
    int Modelo = 0;
    bool Rascunho = false;
    bool Espacado = false;
    std::function<bool()> Exclui;
    int Situacao = -1; // a do documento: a recusa diz o que fazer nela
};

// O que se faz com um CT-e ou MDF-e na situação dele (as linhas do aviso de
// uma ação que ela não aceita). Documento: "CT-e", "MDF-e".
QStringList QueFazerNaSituacao(const QString& documento, int numero, int situacao);

// Exclusão do rascunho: só em rascunho, com a confirmação e a liberação do
// Suporte (a numeração); avisa quando o modelo não excluiu.
bool ExcluiRascunho(const QString& titulo, const TExclusaoRascunho& rascunho);

// O que a tela mostra depois de uma consulta na SEFAZ.
struct TDesfechoConsulta {
    bool Respondeu = false;   // a ponte trouxe a situação
    bool Gravar = false;      // a situação é das que se gravam
    bool Sucesso = false;     // a situação é das que se mostram como sucesso
    QString Documento;        // "o CT-e", "a NF" (na falha da gravação)
    bool Espacado = true;     // linha em branco antes do aviso da gravação
};

// Grava (grava() false: o documento mudou de situação no meio) e mostra o
// desfecho; devolve se a SEFAZ respondeu.
bool MostraDesfechoConsulta(const QString& titulo, const QString& mensagem, const TDesfechoConsulta& desfecho,
                            const std::function<bool()>& grava);

// A transmissão do documento id (de número numero) pela ponte, fora da
// thread da janela, com a camada "Carregando" ligada e a caixa de espera à
// vista: autorizado, roda depois (a exportação automática e a impressão); sem
// ponte ou sem autorização, o aviso do desfecho.
template <class TPonte, class TRetorno>
bool TransmiteDocumento(const QString& titulo, const QString& documento, int numero,
                        const TMostraCarregando& carregando, std::shared_ptr<TPonte> (*ponte)(),
                        bool (TPonte::*transmite)(int, TRetorno&), int id, TRetorno& retorno,
                        const std::function<void()>& depois)
{
    bool autorizado = false;
    {
        const QString texto = QStringLiteral("Transmitindo o %1 nº %2 para a SEFAZ...").arg(documento).arg(numero);
        TCarregandoDocumento camada(carregando, texto);
        if (const auto p = ponte())
            EsperaForaDaJanela(texto, [&] { autorizado = ((*p).*transmite)(id, retorno); });
        else retorno.xMotivo = SemPonteFiscal();
    }
    if (autorizado) {
        depois();
        return true;
    }
    AvisaTransmissaoNaoAutorizada(titulo, documento, retorno.cStat, retorno.Situacao, retorno.Chave, retorno.xMotivo);
    return false;
}

// Pacote do mês para a contabilidade (NF e CT-e).
// O envio é sempre de um mês inteiro: primeiro e ultimo recebem o mês do
// início; avisa com o título e devolve false quando o período não é ele.
bool ConfereMesInteiro(const QString& titulo, const QDate& inicio, const QDate& fim, QDate& primeiro, QDate& ultimo);
// As confirmações do envio do mês (mes "MM/yyyy", descricao "NF-e (55)"):
// mandar de novo o que já foi (ultimoEnvio diz quando) e mandar para o
// e-mail da contabilidade. false quando o usuário desiste.
bool ConfirmaEnvioDoMes(const QString& titulo, const QString& mes, const QString& descricao, const QDate& ultimo,
                        const QString& email, const std::function<bool(QDateTime& quando)>& ultimoEnvio);
// Compacta os arquivos da pasta (em ordem de nome) no zip; false com o motivo.
bool CompactaPacote(const QString& pasta, const QString& zip, QString& mensagem);

// Base dos controladores com os valores de passagem modo e ID (os
// definidores encadeados da interface IControlador).
template <class IControlador>
class TControladorDocumento : public IControlador {
public:
    IControlador& Modo(int modo) override
    {
        FModo = modo;
        return *this;
    }
    IControlador& ID(int id) override
    {
        FID = id;
        return *this;
    }

protected:
    int FModo = 0;
    int FID = 0;
};
