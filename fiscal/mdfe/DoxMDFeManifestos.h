#pragma once
// Manifestos carregados num componente do MDF-e: cada um é dono do seu
// modelo, escritor e leitor e guarda o XML (gerado, assinado ou lido), as
// mensagens de validação e o nome do arquivo. A lista lê arquivos e textos
// (separando um texto com vários documentos), e cada item gera, assina,
// valida pelos schemas, grava e imprime o seu documento.
#include "fiscal/mdfe/DoxMDFe.Classes.h"
#include "fiscal/mdfe/DoxMDFe.XmlReader.h"
#include "fiscal/mdfe/DoxMDFe.XmlWriter.h"

#include <QString>
#include <memory>
#include <vector>

class TDoxDFe;
struct _xmlDoc;

namespace mdfe {

class TDoxMDFe;
class TConfiguracoesMDFe;
class TManifestos;

class TManifesto {
public:
    explicit TManifesto(TManifestos& lista);
    ~TManifesto();
    TManifesto(const TManifesto&) = delete;
    TManifesto& operator=(const TManifesto&) = delete;

    TMDFe MDFe;

    TMDFeXmlReader& Leitor() { return *m_Leitor; }
    TMDFeXmlWriter& Escritor() { return *m_Escritor; }

    // XML assinado: vazio quando o documento não tem assinatura; a leitura
    // com o texto vazio assina antes.
    QString XMLAssinado();
    QString XMLTexto() const { return m_XMLTexto; }
    // Guarda o texto (UTF-8); XMLAssinado fica com ele quando tem assinatura.
    void SetXMLTexto(const QString& texto);
    QString Alertas;
    QString ErroValidacao;
    QString ErroValidacaoCompleto;
    QString NomeArq;

    QString GerarXML();
    void Assinar();
    void Validar();
    void Imprimir();
    bool LerXML(const QString& texto);
    // O mesmo, dos nós da árvore já lida e conferida do texto (ela passa a
    // ser do leitor), sem ler o texto de novo.
    bool LerDaArvore(_xmlDoc* arvore, const QString& texto);
    bool GravarXML(const QString& NomeArquivo = QString(), const QString& PathArquivo = QString());
    // Depois de um protocolo: regrava o arquivo de onde veio (quando existe)
    // e grava na pasta do MDF-e com o nome da chave, se ainda não for ele.
    void GravarProcessado();

    // A chave de 44 dígitos (Id sem o prefixo).
    QString NumID() const;
    int cStat() const { return MDFe.procMDFe.cStat; }
    QString Msg() const { return MDFe.procMDFe.xMotivo; }
    bool Confirmada() const;
    bool Processada() const;

    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(QString NomeArquivo = QString(), QString PathArquivo = QString());

private:
    TDoxMDFe& Componente() const;
    TConfiguracoesMDFe& Configuracoes() const;

    TManifestos& m_Lista;
    std::unique_ptr<TMDFeXmlReader> m_Leitor;
    std::unique_ptr<TMDFeXmlWriter> m_Escritor;
    QString m_XMLAssinado;
    QString m_XMLTexto;
};

class TManifestos {
public:
    // O dono precisa ser um TDoxMDFe: "AOwner deve ser do tipo TDoxMDFe".
    explicit TManifestos(TDoxDFe* owner);
    ~TManifestos();
    TManifestos(const TManifestos&) = delete;
    TManifestos& operator=(const TManifestos&) = delete;

    TDoxMDFe& Componente() const { return *m_Componente; }

    int Count() const { return int(m_Itens.size()); }
    TManifesto& Items(int indice) const { return *m_Itens.at(size_t(indice)); }
    TManifesto& Add();
    void Clear() { m_Itens.clear(); }

    void GerarMDFe();
    void Assinar();
    void Validar();
    void Imprimir();
    void ImprimirPDF();
    // Verdadeiro quando a lista tem ao menos um manifesto depois da leitura.
    bool LoadFromFile(const QString& arquivo, bool AGerarMDFe = false);
    bool LoadFromString(const QString& texto, bool AGerarMDFe = false);
    // Um manifesto lido da árvore já lida e conferida do texto (a árvore
    // passa a ser dele, também numa falha, que levanta a exceção do leitor).
    TManifesto& CarregaDaArvore(_xmlDoc* arvore, const QString& texto);

private:
    TDoxMDFe* m_Componente = nullptr;
    std::vector<std::unique_ptr<TManifesto>> m_Itens;
};

} // namespace mdfe
