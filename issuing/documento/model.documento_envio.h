#pragma once
// A vida de um documento fiscal de transporte na SEFAZ (CT-e, CT-e OS e
// MDF-e), numa tabela só para os três (DOC_ENVIOS, com o modelo e o ID do
// documento): cada versão assinada é gravada, com a chave, a emissão e o
// digest, ANTES de sair da máquina, e recebe depois o desfecho que a SEFAZ
// deu a ela. Uma versão gravada nunca é trocada nem apagada: o reenvio manda
// o mesmo texto, e a autorização que a SEFAZ tiver só é adotada quando o
// digest dela é o de uma versão mandada daqui.
//
// A posse da transmissão: o documento em "transmitindo" com a versão sem
// desfecho e a hora da tentativa (TENTATIVA). Terminada a tentativa sem
// resposta, a posse é solta (TENTATIVA vazia) e o documento segue travado em
// "transmitindo" até a consulta da chave decidir; a posse de uma estação que
// parou no meio é retomada depois do prazo, pelo relógio do servidor.
//
// Desfechos (DOC_ENVIOS.RESULTADO): 0 enviando ou sem resposta (a SEFAZ pode
// ter recebido: consulta antes de qualquer outra coisa), 1 não saiu da
// máquina, 2 autorizada, 3 recusada ou não recebida (217 na consulta), 5
// denegada; 4 só na NF: assinada em contingência e aguardando a transmissão.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TQuorDB;
class TQuorQuery;

enum TResultadoEnvioDocumento : int16_t {
    rdEnviando = 0,
    rdNaoEnviado = 1,
    rdAutorizado = 2,
    rdRecusado = 3,
    rdContingencia = 4,
    rdDenegado = 5,
};

// O que toda versão enviada guarda, em qualquer diário de envios.
struct TVersaoEnviada {
    int ID = 0;
    QString Chave;
    QDateTime Emissao;
    QDateTime Registro;
    QString Digest;
    QString XML; // o documento assinado, como saiu
    int Resultado = rdEnviando;
    int CStat = 0;
    QString XMotivo;
    QString NProt;
};

struct TEnvioDocumento : TVersaoEnviada {
    int Modelo = 0; // 57, 67 ou 58
    int IDDoc = 0;  // CTE.ID ou MDFE.ID
    // A versão da linha do documento lida antes da montagem (0: sem conferir):
    // qualquer gravação nele ou nas linhas dele depois disso a muda.
    int64_t VersaoDoc = 0;
};

// ---------------------------------------------------------------------------
// O diário de envios, o mesmo código para todos os tipos. A NF tem o dela
// (NF_ENVIOS: a versão aponta a NF e guarda também o cNF e o tpEmis, e a da
// contingência espera a transmissão com o desfecho 4); o CT-e, o CT-e OS e
// o MDF-e dividem DOC_ENVIOS (o modelo junto do ID do documento). As colunas
// da versão são as mesmas: ID, CHAVE, EMISSAO, REGISTRO, TENTATIVA, DIGEST,
// XML, RESULTADO, CSTAT, XMOTIVO e NPROT.
struct TDiarioEnvios {
    QString Tabela;    // "DOC_ENVIOS", "NF_ENVIOS"
    QString ColunaDoc; // a coluna com o ID do documento
    QString Modelos;   // condição dos modelos que dividem o documento (" AND MODELO IN (57, 67)"); vazia num diário de um tipo só
    QString Colunas;   // as colunas lidas de cada versão
};

// O diário do CT-e, CT-e OS e MDF-e para o modelo.
TDiarioEnvios DiarioDeEnviosDoDocumento(int modelo);

// As colunas comuns da versão na linha lida.
void LeVersaoEnviada(const TQuorQuery& q, TVersaoEnviada& versao);
// Motivo cortado em 1020 bytes UTF-8 (a coluna conta bytes).
QString MotivoDaVersao(const QString& motivo);
// Roda o UPDATE ... RETURNING ID (ou o SELECT) da query: casou com uma linha?
bool CasouRetornando(TQuorQuery& q);
// Roda corpo() no db: o conflito de gravação com outra estação desfaz e
// devolve noConflito; outro erro desfaz e lança como nos modelos (a classe,
// o método, a linha e a frase).
int RodaNoDiario(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase,
                 int noConflito, const std::function<int()>& corpo);

// Na transação do db, sem confirmar (o erro do banco sobe):
// o desfecho de uma versão (uma autorizada ou denegada fica como está); com
// soltaPosse a hora da tentativa sai junto. true quando a versão ainda não
// tinha desfecho final.
// Com dentroDaPosse (SQL a mais na condição, com o parâmetro :POSSE, que
// recebe posse), a versão só muda quando quem grava tem a posse do
// documento; sem ela, nada muda e o resultado é false.
bool GravaDesfechoDaVersao(TQuorDB& db, const TDiarioEnvios& diario, int idEnvio, int resultado, int cStat,
                           const QString& xMotivo, const QString& nProt, bool soltaPosse,
                           const QString& dentroDaPosse = QString(), const QString& posse = QString());
// o mesmo texto vai de novo: a versão volta a "enviando" com a hora desta
// tentativa (dentroDaPosse e posse como acima).
bool MarcaReenvioDaVersao(TQuorDB& db, const TDiarioEnvios& diario, int idEnvio,
                          const QString& dentroDaPosse = QString(), const QString& posse = QString());
// as versões do documento na ordem dos IDs, com a condição a mais (os
// parâmetros :CHAVE e :DIGEST recebem chave e digest quando não vazios);
// cada linha vai a cadaUma.
void PercorreVersoes(TQuorDB& db, const TDiarioEnvios& diario, int idDoc, const QString& condicao,
                     const QString& chave, const QString& digest, const std::function<void(const TQuorQuery&)>& cadaUma);

// A tabela do documento do modelo: "CTE" para 57 e 67, "MDFE" para 58; vazia
// para outro modelo.
QString TabelaDoDocumentoFiscal(int modelo);

// O prazo depois do qual a posse da transmissão é de uma estação que parou no
// meio (caiu, foi fechada à força): o envio, a segunda tentativa e a consulta
// da chave, cada conversa de até 90 s, com folga.
constexpr int PrazoPosseDocumentoSegundos = 10 * 60;

// Texto gravado no documento enquanto a versão está com a SEFAZ sem resposta.
QString MotivoEnviadoAguardando();

// Numa transação só: o documento sai de rascunho ou rejeitado (sem versão
// aberta) para transmitindo, com a emissão, a chave, o XML assinado e o
// motivo de espera, e a versão entra em DOC_ENVIOS como "enviando" com a
// posse desta tentativa. Devolve o ID do envio; 0 quando o documento não
// estava livre (outra estação chegou antes). Lança no erro do banco.
// Com a VersaoDoc do envio, o documento que continua livre mas mudou desde a
// leitura (gravado aqui ou em outra estação) não é tomado:
// RegistroDocumentoAlterado e nada é gravado.
int RegistraEnvioDocumento(const TEnvioDocumento& envio);
constexpr int RegistroDocumentoAlterado = -1;
// A versão da linha do documento (CTE para 57 e 67, MDFE para 58), lida numa
// conexão própria; 0 sem a linha. Lida antes do documento e das linhas dele
// para a montagem, vai na VersaoDoc do envio.
int64_t VersaoDoDocumentoFiscal(int modelo, int idDoc);
// Testes: chamada logo antes da transação que toma o documento para o envio
// (nula: nada).
void DefineAntesDeRegistrarEnvioDocumento(std::function<void(int modelo, int idDoc)> chamada);

// O documento enviado sem desfecho fica em transmitindo (travado), com o
// motivo dado e cStat 0, até a consulta da chave decidir. true quando ele
// estava em transmitindo.
bool GravaSemDesfechoDocumento(int modelo, int idDoc, const QString& motivo);

// Toma a posse da versão sem desfecho para resolvê-la (consulta da chave,
// reenvio do mesmo texto): só quando ninguém a tentou dentro do prazo, ou a
// posse foi solta. O documento fica (ou volta a ficar) em transmitindo. true
// quando a posse é desta estação.
bool TomaEnvioPendente(int idEnvio, int prazoSegundos = PrazoPosseDocumentoSegundos);
// Solta a posse: a versão continua sem desfecho e o documento travado em
// transmitindo, à espera da consulta.
void SoltaEnvioPendente(int idEnvio);
// O mesmo texto vai de novo: volta a "enviando" com a posse desta tentativa.
bool MarcaReenvioDocumento(int idEnvio);
// Desfecho de uma versão (uma autorizada ou denegada fica como está).
bool GravaResultadoEnvioDocumento(int idEnvio, int resultado, int cStat, const QString& xMotivo,
                                  const QString& nProt);
// A SEFAZ disse que não tem o documento (217) ou a consulta achou o
// desfecho: as versões ainda sem desfecho e sem posse viva recebem o
// resultado. Devolve quantas.
int ResolvePendentesDoDocumento(int modelo, int idDoc, int resultado, int cStat, const QString& xMotivo,
                                int prazoSegundos = PrazoPosseDocumentoSegundos);

// A SEFAZ disse que não tem o documento (217): não é uma recusa (o pedido sem
// resposta pode chegar ainda), e o documento já saiu assinado. As versões sem
// desfecho e sem posse viva seguem sem desfecho, com a posse solta: Transmitir
// manda o mesmo texto depois de uma nova consulta, e nada é assinado de novo.
// Devolve quantas versões sem desfecho o documento tem.
int SoltaPendentesNaoRecebidos(int modelo, int idDoc, int prazoSegundos = PrazoPosseDocumentoSegundos);

// Quantos segundos faltam (pelo relógio do servidor) para a posse viva de uma
// versão sem desfecho do documento vencer; 0 quando nenhuma tem posse viva
// (Transmitir a retoma agora).
int SegundosParaRetomarDocumento(int modelo, int idDoc, int prazoSegundos = PrazoPosseDocumentoSegundos);

// Na transação do db, sem confirmar (o erro do banco sobe): o documento
// importado cuja situação só o arquivo diz (a resposta da SEFAZ sem
// assinatura) entra no diário como a versão enviada sem desfecho e sem posse,
// e fica em transmitindo até a consulta da chave decidir.
void GravaVersaoImportadaAConfirmar(TQuorDB& db, int modelo, int idDoc, const QString& chave, const QDateTime& emissao,
                                    const QString& digest, const QString& xml);

// Todas as versões do documento, da mais antiga para a mais nova.
std::vector<TEnvioDocumento> EnviosDoDocumento(int modelo, int idDoc);
// A versão mais nova ainda sem desfecho; false quando não há.
bool EnvioPendenteDoDocumento(int modelo, int idDoc, TEnvioDocumento& envio);
// A versão mais nova mandada daqui com o digest (e a chave, quando dada);
// false quando nenhuma versão do documento tem esse digest.
bool EnvioDoDocumentoComDigest(int modelo, int idDoc, const QString& chave, const QString& digest,
                               TEnvioDocumento& envio);
// Há versão do documento sem desfecho (ele não pode ser alterado nem
// transmitido de novo antes da consulta)?
bool DocumentoComEnvioPendente(int modelo, int idDoc);

// O digest da assinatura de um documento assinado (o primeiro DigestValue);
// vazio sem assinatura.
QString DigestDoDocumentoAssinado(const QString& xml);
