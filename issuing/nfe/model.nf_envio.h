#pragma once
// Envios da NF à SEFAZ (tabela NF_ENVIOS): cada versão assinada do documento é
// gravada, com a chave, o cNF, o tpEmis, a emissão e o digest, ANTES de sair
// da máquina, e recebe depois o desfecho que a SEFAZ deu a ela. Uma versão
// gravada nunca é trocada nem apagada: o reenvio manda o mesmo texto, e a
// autorização que a SEFAZ tiver é conferida pelo digest contra o que foi
// mandado.
//
// Desfechos (NF_ENVIOS.RESULTADO): 0 enviando ou sem resposta (a SEFAZ pode
// ter recebido: consulta antes de qualquer outra coisa), 1 não saiu da
// máquina, 2 autorizada, 3 recusada ou não recebida (217 na consulta), 4
// assinada em contingência e aguardando transmissão (o DANFCe dela já foi
// entregue ao consumidor: é o texto que vai à SEFAZ, sem montar de novo), 5
// denegada. Enquanto uma versão está em 0 ou 4, a NF não muda, não some e não
// é inutilizada.
#include "issuing/documento/model.documento_envio.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Os desfechos são os do diário de envios, com os nomes que a NF usa.
constexpr int16_t reEnviando = rdEnviando, reNaoEnviado = rdNaoEnviado, reAutorizado = rdAutorizado,
                  reRecusado = rdRecusado, reContingencia = rdContingencia, reDenegado = rdDenegado;

// INFEnvioModel::registra: a NF mudou depois de lida para a montagem.
constexpr int RegistroNFAlterada = -1;

// Uma versão do diário da NF (o mesmo código do diário dos outros tipos,
// model.documento_envio), com o que só a NF guarda. Resultado, na gravação:
// reEnviando, ou reContingencia sem envio agora.
struct TEnvioNF : TVersaoEnviada {
    int IDNF = 0;
    int CNF = 0;
    int TpEmis = 1;
};

class INFEnvioModel {
public:
    virtual ~INFEnvioModel() = default;

    // Numa transação só: a NF sai de rascunho ou rejeitada para transmitindo
    // (a trava da transmissão; a da contingência fica rejeitada, livre para o
    // envio em segundo plano, e travada pela versão guardada) com a emissão (e a saída, quando válida), a
    // chave, o cNF e o tpEmis do documento, e a versão assinada entra em
    // NF_ENVIOS como "enviando" (ou "aguardando transmissão", a versão em
    // contingência que ainda não sai). Devolve o ID do envio; 0 quando a NF não
    // estava livre (outra estação chegou antes). Com versaoNF (a versão da
    // linha da NF lida para montar o documento, TVersaoNF::Transacao), a NF só
    // é tomada se ainda estiver nela: alterada depois, devolve
    // RegistroNFAlterada e nada é gravado. Lança no erro do banco.
    virtual int registra(const TEnvioNF& envio, const QDateTime& saida, int64_t versaoNF = 0) = 0;
    // Rascunho ou rejeitada -> transmitindo sem mexer no documento (o reenvio
    // do texto guardado, a consulta do envio pendente); false quando a NF não
    // estava livre.
    virtual bool trava(int idNF) = 0;
    // A mesma versão vai de novo: volta a "enviando" (nada mais muda).
    virtual bool marcaReenvio(int idEnvio) = 0;
    // Desfecho de uma versão.
    virtual bool gravaResultado(int idEnvio, int resultado, int cStat, const QString& xMotivo,
                                const QString& nProt) = 0;

    // Todas as versões da NF, da mais antiga para a mais nova.
    virtual std::vector<TEnvioNF> daNF(int idNF) = 0;
    // A versão mais nova; false sem nenhuma.
    virtual bool ultimo(int idNF, TEnvioNF& envio) = 0;
    // A versão mais nova ainda sem desfecho; false quando não há.
    virtual bool pendente(int idNF, TEnvioNF& envio) = 0;
    // A versão assinada em contingência que aguarda transmissão; false quando não há.
    virtual bool emContingencia(int idNF, TEnvioNF& envio) = 0;
    // Volta a versão da contingência para "aguardando transmissão" depois de
    // uma tentativa em que nada saiu da máquina.
    virtual bool voltaParaContingencia(int idEnvio, const QString& xMotivo) = 0;
    // A versão da NF com a chave e o digest (digest vazio: a mais nova com a
    // chave); false quando a NF nunca mandou essa chave.
    virtual bool porChave(int idNF, const QString& chave, const QString& digest, TEnvioNF& envio) = 0;
    // cNF guardado na NF (0 quando não há).
    virtual int codigoNumerico(int idNF) = 0;
};

std::shared_ptr<INFEnvioModel> NovoNFEnvioModel();

// As versões da NF ainda sem desfecho final (enviando, ou assinada em
// contingência aguardando a transmissão), lidas na transação de quem chama.
struct TEnviosAbertosNF {
    int CNF = 0;                  // cNF guardado na NF (INFEnvioModel::codigoNumerico)
    bool TemPendente = false;     // a mais nova "enviando" (INFEnvioModel::pendente)
    TEnvioNF Pendente;
    bool TemContingencia = false; // a mais nova aguardando (INFEnvioModel::emContingencia)
    TEnvioNF Contingencia;
    // Alguma das duas (NFComEnvioPendente).
    bool Algum() const { return TemPendente || TemContingencia; }
};
// Lê o cNF e as versões abertas da NF numa consulta só, na transação do db
// (usa db.Query e não confirma). Erro do banco: lança.
class TQuorDB;
TEnviosAbertosNF EnviosAbertosNaLeitura(TQuorDB& db, int idNF);

// INFEnvioModel::registra na transação do db de quem chama (usa db.Query,
// sem confirmar; o erro do banco sobe): a venda do caixa grava a versão
// assinada junto com a própria nota. Devolve o ID do envio; 0 ou
// RegistroNFAlterada como registra, e então nada foi gravado.
int RegistraEnvioNFNaTransacao(TQuorDB& db, const TEnvioNF& envio, const QDateTime& saida, int64_t versaoNF = 0);

// O desfecho de uma versão, para gravar junto com o retorno na NF.
struct TDesfechoEnvioNF {
    int IDEnvio = 0; // 0: nenhum a gravar
    int Resultado = reEnviando;
    int CStat = 0;
    QString XMotivo;
    QString NProt;
};
struct TRetornoNF;
// Numa transação só, confirmada no fim: o desfecho da versão
// (INFEnvioModel::gravaResultado) e o retorno da SEFAZ na NF
// (INFModel::gravaRetorno, que confere a situação antes). true quando a NF
// recebeu o retorno. Erro do banco: nada fica gravado e lança, como nos
// modelos. Com semDesfecho, diz na mesma transação se a NF ainda tem versão
// enviada fora da contingência sem desfecho (NFAguardandoConfirmacao).
bool GravaDesfechoERetornoNF(const TDesfechoEnvioNF& desfecho, int idNF, const TRetornoNF& retorno,
                             bool* semDesfecho = nullptr);
// O retorno na NF, na transação do db (sem confirmar; definida com o modelo da
// NF). true quando a NF estava em transmissão, rascunho ou rejeitada; só
// então, com semDesfecho, diz também se a NF ainda tem versão enviada fora
// da contingência sem desfecho (NFAguardandoConfirmacao).
bool GravaRetornoNFNaTransacao(TQuorDB& db, int idNF, const TRetornoNF& retorno, bool* semDesfecho = nullptr);

// Há versão da NF sem desfecho, ou assinada em contingência e aguardando a
// transmissão (a NF não pode ser alterada, excluída nem inutilizada)?
bool NFComEnvioPendente(int idNF);
// A NF tem a versão da contingência aguardando transmissão?
bool NFEmContingencia(int idNF);
// A versão da contingência que aguarda (ou saiu sem resposta) já teve uma
// tentativa de transmissão (a hora da posse gravada)?
bool NFContingenciaJaTentada(int idNF);
// A versão mais nova da NF, assinada em contingência, foi dada como recusada
// só porque a SEFAZ ainda não a tinha (217 na consulta)? Ela é o documento do
// DANFCe entregue: volta a aguardar a transmissão, como está. true quando voltou.
bool VoltaContingenciaNaoRecebida(int idNF);

// NF com a versão da contingência aguardando transmissão (ou enviada sem
// resposta, para a consulta), livre ou com a posse de uma transmissão, a mais
// antiga primeiro (o envio em segundo plano percorre nessa ordem).
std::vector<int> NFsAguardandoTransmissao();
// Quantas NFsAguardandoTransmissao há e há quantos segundos (pelo relógio do
// servidor) a mais antiga foi assinada; 0 e 0 quando nenhuma.
void ResumoContingencia(int& quantas, qint64& segundosMaisAntiga);

// O prazo depois do qual a posse da transmissão de uma NFC-e em contingência
// é de uma estação que parou no meio (caiu, foi fechada à força): o tempo
// inteiro de uma transmissão desde a última hora de tentativa gravada (envio,
// consulta da chave, a espera e a segunda tentativa: quatro conversas de até
// 90 s cada, 30 s para conectar e 60 s para a troca) com folga.
constexpr int PrazoPosseContingenciaSegundos = 10 * 60;
// Solta a posse da NF em contingência quando nenhuma versão aberta dela teve
// tentativa dentro do prazo (pelo relógio do servidor): a NF volta a livre, e
// a próxima transmissão começa pela consulta da chave da versão que pode ter
// saído. true quando soltou.
// Sem soContingencia, a posse de qualquer NF com versão aberta (a do caixa
// que caiu no meio do envio, retomada pelo Transmitir do usuário).
bool LiberaPosseAbandonada(int idNF, int prazoSegundos = PrazoPosseContingenciaSegundos, bool soContingencia = true);
// A posse de uma transmissão: esta estação (IdDaEstacao), este processo e a
// conexão de vida dele com o banco (PosseDoProcesso): viva enquanto o
// servidor lista a conexão.
QString PosseDestaEstacao();
// A condição de todo veredito gravado sobre a NF (a nota é a tabela "NF" do
// SQL; o texto começa por " AND "): a nota livre, ou em "transmitindo" com a
// posse deste processo na tentativa mais nova e em nenhuma versão aberta a de
// outro. Quem perdeu a posse (ou nunca a teve) não grava nada por cima. O
// parâmetro :POSSE recebe PosseDestaEstacao().
QString DentroDaPosseNF();
// Enquanto vive, a NF conta como tomada por uma operação deste processo (a
// transmissão, a consulta, a rodada em segundo plano, em qualquer thread): a
// posse gravada com o processo deste programa só vale enquanto alguma estiver
// viva. Sem nenhuma, ela sobrou de uma operação que não a soltou.
class TPosseNoProcesso {
public:
    explicit TPosseNoProcesso(int idNF);
    ~TPosseNoProcesso();
    TPosseNoProcesso(const TPosseNoProcesso&) = delete;
    TPosseNoProcesso& operator=(const TPosseNoProcesso&) = delete;

private:
    int m_id;
};
// Alguma operação deste processo tem a NF agora?
bool NFTomadaNesteProcesso(int idNF);
// Outra operação deste processo, além da de quem pergunta (que tem a sua
// TPosseNoProcesso da NF), tem a NF agora?
bool NFTomadaPorOutraOperacaoNesteProcesso(int idNF);

// A NF em "transmitindo" sem posse viva (a conexão de quem a tomou já não
// está no servidor, de qualquer estação e computador), ou só com a deste
// processo sem operação nenhuma com ela, volta a livre na hora, sem esperar
// o prazo: um processo parado não tem posse. A posse de uma conexão que o
// servidor ainda lista só sai pelo prazo (a conexão de um computador que
// caiu sem o servidor ver). A versão que pode ter saído segue "enviando", e
// a transmissão começa pela consulta da chave. true quando retomou.
bool RetomaPosseDeProcessoParado(int idNF, int prazoSegundos = PrazoPosseContingenciaSegundos);

// A NF marcada na pasta desta instalação (a marca do DANFCe a entregar) é
// dela, seja qual for a identidade que a fez (a de antes de uma troca de
// hardware, a de uma versão anterior): a posse sem conexão viva volta a
// livre, e a dona passa a ser esta estação (dentro da posse: a nota que
// outro processo vivo envia segue com ele). true quando a nota é desta
// estação (ou sem dona) agora.
bool AdotaNFDaPasta(int idNF, int prazoSegundos = PrazoPosseContingenciaSegundos);

// Na partida: toda NF em "transmitindo" com posse sem conexão viva no
// servidor volta a livre (RetomaPosseDeProcessoParado), seja a nota desta
// estação ou de outra (o Transmitir daqui na nota de outro caixa, parado no
// meio). Devolve as NF soltas.
std::vector<int> SoltaPossesDeProcessosParados(int prazoSegundos = PrazoPosseContingenciaSegundos);

// Solta a posse tomada por uma consulta (INFEnvioModel::trava): a NF em
// "transmitindo" volta a livre (rejeitada, com as versões abertas como estão,
// na fila ou à espera da consulta), desde que nenhuma outra estação tenha
// posse viva dela. true quando soltou.
bool SoltaPosseNF(int idNF, int prazoSegundos = PrazoPosseContingenciaSegundos);

// A NF tem versão enviada fora da contingência e ainda sem desfecho (a SEFAZ
// pode ter o documento: enviada sem resposta, ou o envio parou no meio)?
bool NFAguardandoConfirmacao(int idNF);
// Uma NF enviada sem desfecho que a partida retoma.
struct TNFInterrompida {
    int IDNF = 0;
    int NNF = 0;
    int Modelo = 0;
    int IDVenda = 0;     // 0 quando não é de venda
    bool DestaEstacao = false; // feita por esta estação (IdDaEstacao), ou sem dona
};
// As NF com versão enviada fora da contingência e sem desfecho, que não
// foram substituídas numa venda (a resolução em segundo plano cuida
// dessas): a partida oferece cada uma até ela terminar. A mais antiga
// primeiro. Só as desta estação, e as de outra cuja posse venceu pelo prazo:
// a nota de uma estação viva fica com ela. As sem dona (feitas antes de as
// notas terem dona) são de qualquer estação, como eram.
std::vector<TNFInterrompida> NFsComEnvioInterrompido(int prazoSegundos = PrazoPosseContingenciaSegundos);

// A estação dona da NF: a que a fez.
enum class TDonoNF { EstaEstacao, OutraEstacao, SemDona };
TDonoNF DonoDaNF(int idNF);
// O nome registrado da estação dona da NF (o identificador dela quando não
// há registro; "" na nota sem dona).
QString NomeDaEstacaoDonaDaNF(int idNF);

// No caixa, a NF enviada sem desfecho no prazo segue "transmitindo" com a
// posse desta estação enquanto o operador decide a venda: grava só o motivo
// (a situação não muda). true quando a NF estava transmitindo.
bool AnotaSemDesfechoNaPosse(int idNF, const QString& xMotivo);

// Quantos segundos faltam (pelo relógio do servidor) para a posse da NF em
// "transmitindo" vencer: o prazo contado da tentativa mais nova das versões
// abertas. 0 quando já venceu ou não há versão aberta.
int SegundosParaRetomarNF(int idNF, int prazoSegundos = PrazoPosseContingenciaSegundos);

// Quem tem a posse da NF em "transmitindo": a da tentativa mais nova das
// versões abertas.
struct TPosseNF {
    int NNF = 0;
    QString Estacao;          // identificador da estação dona (de uma versão antiga: o nome da máquina)
    QString NomeEstacao;      // nome registrado dela; o identificador quando não há registro
    bool DestaEstacao = false; // desta mesma instalação (outro processo ou este)
    bool DesteProcesso = false; // deste mesmo processo (PosseDestaEstacao)
    qint64 SegundosDesde = 0; // desde a tentativa, pelo relógio do servidor
};
// false quando a NF não está em "transmitindo" com versão aberta.
bool LePosseNF(int idNF, TPosseNF& posse);

// NFC-e das vendas deste caixa (a abertura do caixa no PDV dado) que ficaram
// em rascunho, sem nenhuma versão assinada: o programa parou entre o
// fechamento da venda e o envio. A mais antiga primeiro.
struct TNFCeDaVendaEmRascunho {
    int IDNF = 0;
    int NNF = 0;
    int IDVenda = 0;
    QString Motivo; // por que ela não foi enviada, quando foi recusada antes do envio
};
std::vector<TNFCeDaVendaEmRascunho> NFCeDasVendasEmRascunho(int pdv);
