#pragma once
// Autorizadora falsa estrita e com memória, para NF-e e NFC-e 4.00, CT-e e
// CT-e OS 4.00 e MDF-e 3.00: um servidor HTTPS em 127.0.0.1 (certificado de
// cliente exigido) que atende como a de verdade.
//
//  - Confere cada pedido: envelope SOAP 1.2, o documento da mensagem pelo
//    esquema oficial (data/schemas) do seu nome e versão; o CT-e, o CT-e OS e
//    o MDF-e da recepção síncrona (gzip e Base64) abertos e conferidos pelo
//    esquema do documento e do modal; o detalhe de cada evento pelo esquema
//    do tipo; e a assinatura de cada documento assinado (xmlsec1, contra a AC
//    dos certificados A1 de teste). Pedido recusado não muda nada: volta
//    HTTP 500 com o motivo, guardado em Recusas().
//  - Guarda o que aceitou: documentos autorizados (chave, digest,
//    protocolo, o XML assinado), eventos (cancelamento, carta de correção,
//    encerramento) e inutilizações; e responde à consulta (os eventos do
//    CT-e e do MDF-e no leiaute oficial: cada procEvento... da resposta com
//    um filho só, o evento processado), aos eventos e aos
//    envios repetidos a partir disso, com os códigos dos manuais: 100, 101,
//    132, 135, 204 (a mesma chave outra vez), 539 (mesmo número com outra
//    chave), 206 (número inutilizado), 217, 218, 241, 563, 573/631 (evento
//    repetido), 609 (MDF-e encerrado), 107 no status.
//
// Os endereços vão para o programa pelos arquivos de serviços ao lado dele
// (DoxNFeServicos.ini, DoxCTeServicos.ini, DoxMDFeServicos.ini), que trocam
// todos os endereços das tabelas embutidas pelos desta autorizadora; a AC
// do servidor é ArquivoCA().
//
//   TAutorizadoraEstrita sefaz;
//   ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
//   sefaz.GravaArquivosServicos(PastaPrograma());
//   ... o programa transmite ...
//   EXPECT_TRUE(sefaz.Recusas().isEmpty());
//   EXPECT_EQ(sefaz.Documento(chave).Situacao, 101);
#include "tests/support/ServidorHttpsFalso.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TAutorizadoraEstrita {
public:
    enum class TServico {
        Desconhecido,
        Status,
        Autorizacao,   // NF-e/NFC-e (enviNFe), CT-e, CT-e OS e MDF-e (recepção síncrona)
        Consulta,      // consulta da situação pela chave
        Evento,
        Inutilizacao,
    };

    // Um pedido aceito, como a autorizadora o entendeu (para as interferências).
    struct TPedido {
        TServico Servico = TServico::Desconhecido;
        QString Familia;    // "NFe", "CTe" ou "MDFe"
        QString Chave;      // do documento, do evento ou da consulta
        QString TipoEvento; // "110111"...
        QString Corpo;      // o envelope como chegou
    };

    struct TEvento {
        QString Tipo;      // tpEvento
        int Sequencia = 1; // nSeqEvento
        QString Protocolo;
        QString Versao;     // versão do leiaute do evento
        QString Processado; // procEvento... (o evento e o retorno)
    };

    struct TDocumento {
        QString Chave;
        int Modelo = 0;     // 55, 65, 57, 67 ou 58
        QString Digest;     // DigestValue da assinatura
        QString Protocolo;
        QString Assinado;   // o documento assinado recebido
        // 100 autorizado, 101 cancelado, 132 encerrado (MDF-e).
        int Situacao = 100;
        QList<TEvento> Eventos;
    };

    struct TInutilizacao {
        int Modelo = 0;
        int Serie = 0;
        int Inicio = 0;
        int Fim = 0;
        QString Protocolo;
    };

    TAutorizadoraEstrita();
    ~TAutorizadoraEstrita();
    TAutorizadoraEstrita(const TAutorizadoraEstrita&) = delete;
    TAutorizadoraEstrita& operator=(const TAutorizadoraEstrita&) = delete;

    bool Ok() const { return m_servidor.Ok(); }
    QString Erro() const { return m_servidor.Erro(); }
    QString Endereco() const { return m_servidor.Endereco(); }
    // AC que assina o certificado do servidor (arquivo PEM): o que o
    // programa põe em "Autoridades extras (arquivo PEM)".
    static QString ArquivoCA();

    // Grava na pasta os arquivos de serviços da NF-e/NFC-e, do CT-e e do
    // MDF-e com todos os endereços apontando para esta autorizadora.
    void GravaArquivosServicos(const QString& pasta) const;
    // O texto de um arquivo de serviços (a tabela embutida dada, com os
    // endereços de serviço trocados; os de consulta pública ficam).
    QString TabelaServicos(const QString& tabelaEmbutida) const;

    // --- o que ela guarda (cópias, tiradas sob a trava)
    QMap<QString, TDocumento> Documentos() const;
    // Documento pela chave (Chave vazia quando ela não tem).
    TDocumento Documento(const QString& chave) const;
    QList<TInutilizacao> Inutilizacoes() const;
    // Motivos dos pedidos recusados (esquema, assinatura, envelope) e das
    // respostas dela mesma que não passaram no esquema.
    QStringList Recusas() const;
    // Pedidos atendidos por serviço.
    int Quantos(TServico servico) const;

    // Atende um envelope SOAP como se viesse pela rede (o mesmo caminho).
    TRespostaHttps Responde(const QByteArray& envelope);

    // --- interferências (para as provas de falha; postas antes dos pedidos, rodam na
    // thread do servidor com a autorizadora travada)
    // Antes de gravar: uma resposta devolvida no lugar do atendimento (nada
    // é gravado). Depois de gravar: troca a resposta que iria (a resposta
    // perdida com FecharSemResposta, um 500, um atraso...).
    std::function<std::optional<TRespostaHttps>(const TPedido&)> AntesDeGravar;
    std::function<void(const TPedido&, TRespostaHttps& resposta)> DepoisDeGravar;

private:
    TRespostaHttps Atende(const TRequisicaoHttps& requisicao);

    struct TEstado;
    TServidorHttpsFalso m_servidor;
    std::unique_ptr<TEstado> m_estado;
    mutable std::mutex m_trava;
};

// Assinatura de cada documento assinado dentro do XML (a NF-e de um nfeProc,
// o evento de um procEventoNFe, o CT-e, o MDF-e...), conferida pelo xmlsec1
// contra a AC dos certificados A1 de teste; "" quando todas conferem, e erro
// também quando o XML não traz nenhuma assinatura.
QString ConfereAssinaturasDoXml(const QString& xml);
