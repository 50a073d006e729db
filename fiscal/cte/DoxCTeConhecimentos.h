#pragma once
// Conhecimentos carregados num componente do CT-e: cada item é dono do seu
// modelo, escritor e leitor e guarda o XML (gerado ou lido, e o assinado),
// as mensagens de validação e o nome do arquivo. A lista lê arquivos e
// textos (separando um texto com vários documentos), e cada item gera,
// assina, valida pelos schemas (documento e modal), grava, imprime e manda
// por e-mail o seu documento.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteCTeR.h"
#include "fiscal/cte/pcteCTeW.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDoxDFe;
class QIODevice;
struct _xmlDoc;

namespace cte {

class TDoxCTe;
class TConfiguracoesCTe;
class TConhecimentos;

class Conhecimento {
public:
    explicit Conhecimento(TConhecimentos& lista);
    ~Conhecimento();
    Conhecimento(const Conhecimento&) = delete;
    Conhecimento& operator=(const Conhecimento&) = delete;

    TCTe CTe;

    TCTeXmlReader& Leitor() { return *m_Leitor; }
    TCTeXmlWriter& Escritor() { return *m_Escritor; }

    // XML assinado; a leitura com o texto vazio assina antes.
    QString XMLAssinado();
    QString XMLAtual() const { return m_XMLAtual; }
    // Guarda o texto; XMLAssinado fica com ele quando tem assinatura, senão vazio.
    void SetXMLAtual(const QString& texto);
    QString Alertas;
    QString ErroValidacao;
    QString ErroValidacaoCompleto;
    QString NomeArq;
    // PDF do DACTE gravado para este conhecimento pelo componente de impressão.
    QString NomePDF;

    QString GerarXML();
    void Assinar();
    void Validar();
    void Imprimir();
    bool LerXML(const QString& texto);
    // O mesmo, dos nós da árvore já lida e conferida do texto (ela passa a
    // ser do leitor), sem ler o texto de novo.
    bool LerDaArvore(_xmlDoc* arvore, const QString& texto);
    bool GravarXML(const QString& NomeArquivo = QString(), const QString& PathArquivo = QString());
    bool GravarStream(QIODevice& stream);
    // Depois de um protocolo: regrava o arquivo de onde veio (quando existe)
    // e grava com o nome calculado, se ainda não for ele.
    void GravarProcessado();
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
        bool EnviaPDF = true, const QStringList& sCC = {}, const QStringList& Anexos = {},
        const QStringList& sReplyTo = {}, bool ManterPDFSalvo = true, const QStringList& sBCC = {});

    // O Id de infCte sem o prefixo.
    QString NumID() const;
    int cStat() const { return CTe.procCTe.cStat; }
    QString Msg() const { return CTe.procCTe.xMotivo; }
    bool Confirmado() const;
    bool Processado() const;

    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(QString NomeArquivo = QString(), QString PathArquivo = QString());

private:
    TDoxCTe& Componente() const;
    TConfiguracoesCTe& Configuracoes() const;

    TConhecimentos& m_Lista;
    std::unique_ptr<TCTeXmlReader> m_Leitor;
    std::unique_ptr<TCTeXmlWriter> m_Escritor;
    QString m_XMLAssinado;
    QString m_XMLAtual;
};

class TConhecimentos {
public:
    // O dono precisa ser um TDoxCTe: "AOwner deve ser do tipo TDoxCTe".
    explicit TConhecimentos(TDoxDFe* owner);
    ~TConhecimentos();
    TConhecimentos(const TConhecimentos&) = delete;
    TConhecimentos& operator=(const TConhecimentos&) = delete;

    TDoxCTe& Componente() const { return *m_Componente; }

    int Count() const { return int(m_Itens.size()); }
    Conhecimento& Items(int indice) const { return *m_Itens.at(size_t(indice)); }
    Conhecimento& Add();
    void Clear() { m_Itens.clear(); }

    void GerarCTe();
    void Assinar();
    void Validar();
    void Imprimir();
    void ImprimirPDF();
    // Verdadeiro quando a lista tem ao menos um conhecimento depois da leitura.
    bool LoadFromFile(const QString& arquivo, bool AGerarCTe = false);
    bool LoadFromString(const QString& texto, bool AGerarCTe = false);
    // Um conhecimento lido da árvore já lida e conferida do texto (a árvore
    // passa a ser dele, também numa falha, que levanta a exceção do leitor).
    Conhecimento& CarregaDaArvore(_xmlDoc* arvore, const QString& texto);

private:
    TDoxCTe* m_Componente = nullptr;
    std::vector<std::unique_ptr<Conhecimento>> m_Itens;
};

} // namespace cte
