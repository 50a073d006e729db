#pragma once
// Lista das notas carregadas no componente da NF-e. Cada NotaFiscal guarda um
// TNFe com o seu escritor e o seu leitor e leva o documento do modelo até o
// XML assinado, validado e gravado com o nome da chave, e de volta: gera o
// XML, assina infNFe, acrescenta o QR-Code da NFC-e fora da assinatura,
// valida pelo schema, grava, lê de arquivo ou de texto, imprime e envia por
// e-mail.
#include "fiscal/nfe/pcnNFe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
struct _xmlDoc;
class TDoxNFe;
class TConfiguracoesNFe;
class TNFeXmlWriter;
class TNFeXmlReader;

// Textos de NF-e/NFC-e lidos neste processo (cada NotaFiscal::LerXML): um
// documento que o mesmo caminho lê duas vezes aparece aqui.
quint64 LeiturasXMLNFe();

class NotaFiscal {
public:
    explicit NotaFiscal(TDoxNFe& doxNFe);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe& NFe() { return *m_NFe; }
    const TNFe& NFe() const { return *m_NFe; }

    // Chave de acesso (o Id de infNFe sem o prefixo "NFe").
    QString NumID() const;
    // Código e motivo do protocolo (protNFe) da nota.
    int cStat() const;
    QString Msg() const;
    bool Confirmada() const;
    bool Processada() const;

    // Gera o XML pelo escritor; devolve XMLAtual.
    QString GerarXML();
    // O mesmo, sem cópia em UTF-16: devolve XMLAtualUtf8.
    const QByteArray& GerarXMLUtf8();
    // Assina infNFe, põe o QR-Code e a URL de consulta (NFC-e) e grava o
    // arquivo quando as configurações pedem.
    void Assinar();
    // Valida pelo schema; falha levanta EDoxNFeException.
    bool Validar();
    // Carrega o texto no modelo.
    bool LerXML(const QString& xml);
    // O mesmo, dos nós da árvore já lida e conferida do texto xml (ela passa
    // a ser do leitor), sem ler o texto de novo.
    bool LerDaArvore(_xmlDoc* arvore, const QString& xml);
    // Grava XMLAtual (gerado antes quando vazio); nome e pasta podem ser vazios.
    // sincronizar: como em TDoxDFe::SalvarArquivo.
    bool GravarXML(const QString& nomeArquivo = QString(), const QString& pasta = QString(), bool sincronizar = true);
    bool GravarStream(QIODevice& stream);

    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(QString nomeArquivo = QString(), QString pasta = QString());

    void Imprimir();
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
        bool EnviaPDF = true, const QStringList& sCC = {}, const QStringList& Anexos = {},
        const QStringList& sReplyTo = {}, const QStringList& sBCC = {});

    // O XML assinado; uma nota ainda não assinada é assinada antes.
    QString XMLAssinado();
    // Os textos ficam em UTF-8 (como são gravados e enviados); os acessos em
    // QString convertem a cada chamada.
    // O texto assinado guardado, sem assinar ("" enquanto não assinada).
    QString XMLAssinadoAtual() const { return QString::fromUtf8(m_XMLAssinado); }
    const QByteArray& XMLAssinadoUtf8() const { return m_XMLAssinado; }
    // Trocados pelos serviços (protocolo, cancelamento) ao refazer o texto.
    void SetXMLAssinado(const QString& v) { m_XMLAssinado = v.toUtf8(); }
    QString XMLAtual() const { return QString::fromUtf8(m_XMLAtual); }
    const QByteArray& XMLAtualUtf8() const { return m_XMLAtual; }
    // O texto que vale da nota: o assinado, quando há; senão o atual. Converte
    // uma vez só (XMLAssinadoAtual().isEmpty() converteria o documento inteiro).
    QString XMLVigente() const { return QString::fromUtf8(m_XMLAssinado.isEmpty() ? m_XMLAtual : m_XMLAssinado); }
    void SetXMLAtual(const QString& v) { m_XMLAtual = v.toUtf8(); }
    const QString& Alertas() const { return m_Alertas; }
    const QString& ErroValidacao() const { return m_ErroValidacao; }
    const QString& ErroValidacaoCompleto() const { return m_ErroValidacaoCompleto; }
    const QString& NomeArq() const { return m_NomeArq; }
    void SetNomeArq(const QString& v) { m_NomeArq = v; }

private:
    void ConfigurarEscritor();
    // XMLAtual e XMLAssinado a partir de um texto gerado ou carregado.
    // (verAssinatura falso: o texto é de quem vai assiná-lo já, e
    // XMLAssinado fica vazio sem procurar a assinatura nele)
    void DefinirTextos(QByteArray xml, bool verAssinatura = true);
    const QByteArray& Gerar(bool verAssinatura);
    // Assinatura do texto assinado (URI, digest, valor, certificado) de volta
    // ao modelo.
    void GuardarAssinaturaNoModelo();
    TConfiguracoesNFe& Configuracoes() const;

    TDoxNFe& m_DoxNFe;
    std::unique_ptr<TNFe> m_NFe;
    std::unique_ptr<TNFeXmlWriter> m_Escritor;
    std::unique_ptr<TNFeXmlReader> m_Leitor;
    QByteArray m_XMLAssinado;
    QByteArray m_XMLAtual;
    QString m_Alertas;
    QString m_ErroValidacao;
    QString m_ErroValidacaoCompleto;
    QString m_NomeArq;
};

class TNotasFiscais {
public:
    // O dono é o componente da NF-e; nulo levanta "AOwner deve ser do tipo TDoxNFe".
    explicit TNotasFiscais(TDoxNFe* AOwner);
    ~TNotasFiscais();
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    QString GetNamePath() const { return QStringLiteral("NotaFiscal"); }

    // Nota nova com os padrões das configurações.
    NotaFiscal& Add();
    NotaFiscal& Items(int indice);
    const NotaFiscal& Items(int indice) const;
    int Count() const { return int(m_Itens.size()); }
    void Clear() { m_Itens.clear(); }
    void Delete(int indice);

    void GerarNFe();
    void Assinar();
    void Validar();

    void Imprimir();
    void ImprimirCancelado();
    void ImprimirPDF();

    // Verdadeiro quando carregou ao menos uma nota.
    bool LoadFromFile(const QString& caminho, bool AGerarNFe = false);
    // Verdadeiro quando a lista não fica vazia.
    bool LoadFromString(QString xml, bool AGerarNFe = false);
    // Uma nota lida da árvore já lida e conferida do texto xml (a árvore passa
    // a ser dela, também numa falha, que levanta a exceção do leitor).
    NotaFiscal& CarregaDaArvore(_xmlDoc* arvore, const QString& xml);

    TDoxNFe& DoxNFe() const { return *m_DoxNFe; }

private:
    TDoxNFe* m_DoxNFe;
    std::vector<std::unique_ptr<NotaFiscal>> m_Itens;
};
