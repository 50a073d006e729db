#pragma once
// Conferência do que volta de arquivo para um documento fiscal próprio
// (NF-e, NFC-e, CT-e, CT-e OS, MDF-e): o arquivo do cancelamento (ou do
// encerramento) posto ao lado do XML só vale depois de conferidos a chave, o
// tipo do evento, o código da situação e a assinatura. A mesma conferência
// serve às importações dos três tipos.
//
// Dois formatos são aceitos:
//  - o evento processado que a SEFAZ devolve (procEventoNFe, procEventoCTe,
//    procEventoMDFe): o evento assinado e a resposta que o registrou;
//  - o documento processado que o próprio sistema grava como "cancelado"
//    (nfeProc, cteProc, cteOSProc, mdfeProc com o protocolo do cancelamento):
//    a assinatura do documento e, quando informado, o mesmo digest do XML
//    autorizado.
// Nada aqui mostra diálogo: quem chama decide o que fazer com a recusa.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>

struct _xmlDoc;
struct _xmlNode;

namespace documento {

enum class TTipoProprio { NFe, CTe, MDFe };

// Código do tipo de evento conferido.
enum class TEventoProprio { Cancelamento = 110111, Encerramento = 110112 };

// O documento a que o arquivo deve pertencer.
struct TDocumentoProprio {
    TDocumentoProprio(TTipoProprio tipo = TTipoProprio::NFe, QString chave = {}, QString digest = {},
                      QString emitente = {})
        : Tipo(tipo), Chave(std::move(chave)), Digest(std::move(digest)), Emitente(std::move(emitente))
    {
    }
    TTipoProprio Tipo;
    QString Chave;    // os 44 dígitos
    QString Digest;   // DigestValue do XML autorizado (vazio: não confere)
    QString Emitente; // CNPJ (14 dígitos) ou CPF (11) do emitente do XML autorizado (vazio: não confere)
};

struct TEventoConferido {
    bool Aceito = false;
    QString Motivo;     // por que não foi aceito (frase sem ponto final)
    QString XML;        // o texto do arquivo aceito, como veio
    int cStat = 0;      // da resposta ao evento (ou do protocolo do documento)
    QString xMotivo;
    QString nProt;
    QDateTime Registro; // dhRegEvento (ou dhRecbto)
    // A resposta da SEFAZ veio assinada por uma autorizadora e confere: a
    // situação está provada. Sem isso, o arquivo só diz a situação, e quem
    // importa a deixa para a consulta à SEFAZ confirmar.
    bool Confirmado = false;
};

// O documento próprio de um arquivo, conferido: o arquivo lido uma vez, o
// documento no lugar da forma do tipo (o invólucro processado ou o documento
// sozinho), a assinatura dele conferida, e a situação na SEFAZ lida só da
// resposta ao lado dele (a única, no namespace do tipo, com a chave e o
// digVal da assinatura conferida).
struct TDocumentoConferido {
    QString Motivo;    // vazio: aceito; senão, por que não (frase sem ponto final)
    QString Mensagem;  // a frase da recusa da importação
    QString Chave;
    QString Digest;    // DigestValue da assinatura conferida
    QString Emitente;  // CNPJ ou CPF, só os dígitos
    bool Confirmado = false; // a resposta veio assinada por uma autorizadora e confere
    int cStat = 0;     // 0: o arquivo não traz a resposta da SEFAZ
    QString xMotivo;
    QString nProt;
    QDateTime Registro; // dhRecbto
    // O elemento assinado conferido (infNFe, infCte, infMDFe), na árvore dada
    // a ConfereDocumentoNaArvore; nulo na recusa ou na conferência de um texto.
    const _xmlNode* Inf = nullptr;
};

// Vazio quando a assinatura XML de infElement confere; senão, o motivo.
QString ConfereAssinaturaXML(const QString& xml, const QString& infElement);

// Confere o texto do documento próprio importado.
TDocumentoConferido ConfereDocumentoImportado(const QString& xml, TTipoProprio tipo);
// A mesma conferência na árvore do arquivo já lida (e conferida com o
// schema): quem importa lê o documento do elemento que ela devolve (Inf), na
// mesma árvore, que ela não muda.
TDocumentoConferido ConfereDocumentoNaArvore(_xmlDoc* arvore, TTipoProprio tipo);

// Um documento que a distribuição de DF-e entregou (o docZip desempacotado),
// pelo mesmo caminho dos arquivos de fora: o texto lido uma vez, inteiro no
// schema oficial da sua forma; a nota processada com a assinatura do
// emitente conferida e a resposta ligada a ela (a chave e o digVal); o evento
// processado com a assinatura do autor conferida (ou a resposta assinada da
// SEFAZ junto); tudo lido da mesma árvore. O resumo da nota e o do evento não
// são documentos e o schema deles não tem assinatura: valem só como a palavra
// da SEFAZ pelo canal autenticado da distribuição, e a nota do resumo só
// entra no estoque pelo XML completo.
struct TDistribuidoConferido {
    QString Motivo;     // vazio: aceito; senão, por que não (frase sem ponto final)
    int Tipo = 0;       // 1 resumo da nota, 2 nota processada, 3 resumo de evento, 4 evento processado
    QString Chave;      // a da nota (no evento, a da nota a que ele pertence)
    QString Documento;  // CNPJ ou CPF do emitente (no evento, do autor), só os dígitos
    QString Nome, IE;
    QDateTime Data;     // emissão da nota, ou a hora do evento
    QString vNF;        // como no documento ("150.00"); vazio sem ele
    QString nProt;      // protocolo da nota, ou o do evento
    int Situacao = 0;   // da nota: 1 autorizada, 2 denegada, 3 cancelada; 0 sem resposta
    int tpNF = 0;
    int tpEvento = 0;
    QString xEvento;
    int nSeqEvento = 0;
};
TDistribuidoConferido ConfereDistribuido(const QString& xml);

// Vazio quando o XML do próprio documento traz a assinatura e ela confere;
// senão, a frase da recusa da importação.
QString ConfereDocumentoProprio(const QString& xml, TTipoProprio tipo);

// DigestValue da assinatura do documento (vazio sem assinatura).
QString DigestDoDocumento(const QString& xml);

// O CNPJ ou o CPF (só os dígitos) do emitente que o documento diz, no
// elemento que a importação lê; vazio sem ele.
QString EmitenteDoDocumento(const QString& xml, TTipoProprio tipo);
QString EmitenteNaArvore(_xmlDoc* arvore, TTipoProprio tipo);

// Confere o texto de um arquivo de evento para o documento.
TEventoConferido ConfereEventoProprio(const QString& xml, const TDocumentoProprio& doc, TEventoProprio evento);
// A mesma conferência na árvore já lida do texto xml.
TEventoConferido ConfereEventoNaArvore(_xmlDoc* arvore, const QString& xml, const TDocumentoProprio& doc,
                                       TEventoProprio evento);

// Lê e confere o arquivo; o motivo da recusa inclui a leitura que falhou.
TEventoConferido ConfereArquivoEventoProprio(const QString& arquivo, const TDocumentoProprio& doc,
                                             TEventoProprio evento);

// A frase da recusa, com o nome do arquivo: "O arquivo "x" foi deixado de
// lado: <motivo>."
QString MensagemArquivoRecusado(const QString& arquivo, const TEventoConferido& conferido);

// A frase do cancelamento ao lado de um documento que entrou à espera da
// consulta à SEFAZ (nada no arquivo prova a situação dele): o arquivo não é
// aplicado, e quem traz o cancelamento é a consulta. "documento" é como ele
// vai na frase ("a NF-e", "o CT-e"); vazio sem arquivos.
QString MensagemCancelamentoAguardando(const QStringList& arquivos, const QString& documento);

} // namespace documento
